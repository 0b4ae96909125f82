// Passed pawns: rank, free advance, king distances, connected passers and the
// unstoppable tests (rule of the square, king escort, key squares).
#pragma once

#include "board/types.h"
#include "eval/evaluation_scratch.h"

// Adds every passed pawn's terms to the scratch's accumulators; a pawn whose step
// to its stop square survives the exchange there gets the free-advance bonus.
void evaluatePassedPawns(const Position& position, EvaluationScratch& scratch);

// Whether the pawn's step to the empty square in front of it survives the exchange
// there, as the free-advance term asks it: the exchange is only played out when the
// attackers of that square leave the answer open.
bool pawnStepIsSafe(const Position& position, Square pawn);
