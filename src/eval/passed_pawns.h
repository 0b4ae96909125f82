// Passed pawns: rank, free advance, king distances, connected passers and the
// unstoppable tests (rule of the square, king escort, key squares).
#pragma once

#include "board/types.h"
#include "eval/evaluation_scratch.h"

// Adds every passed pawn's terms to the scratch's accumulators. The position is
// changed while the free-advance exchange runs and restored before returning.
void evaluatePassedPawns(Position& position, EvaluationScratch& scratch);
