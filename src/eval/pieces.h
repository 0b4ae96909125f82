// Piece terms: mobility scaled by outpost quality, open files, the seventh rank,
// trapped rooks, pins, queen tropism, king-zone attacks, and the trapped and
// blocked bishop patterns. Each adds to the scratch record's accumulators.
#pragma once

#include "board/types.h"
#include "eval/evaluation_scratch.h"

// The rook, knight, bishop and queen terms of each such piece standing on the squares
// (the driver gives allPieces; pawns and kings there have none). The scratch's pawn
// sets, notOwnPieces and king-safety set-up must be filled.
void evaluatePieces(const Position& position, EvaluationScratch& scratch, Bitboard squares);

// Bishops shut in by enemy pawns on the rim or by their own centre pawns.
void evaluateTrappedBishops(const Position& position, EvaluationScratch& scratch);
