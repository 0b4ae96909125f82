// Piece terms: mobility scaled by outpost quality, open files, the seventh rank,
// trapped rooks, pins, queen tropism, king-zone attacks, and the trapped and
// blocked bishop patterns. Each adds to the scratch record's accumulators.
#pragma once

#include "board/types.h"
#include "eval/evaluation_scratch.h"

// For the piece of colour c on the square; the scratch's pawn sets, notOwnPieces
// and king-safety set-up must be filled.
void evaluateKnight(const Position& position, EvaluationScratch& scratch, Square square);
void evaluateBishop(const Position& position, EvaluationScratch& scratch, Square square);
void evaluateRook(const Position& position, EvaluationScratch& scratch, Square square);
void evaluateQueen(const Position& position, EvaluationScratch& scratch, Square square);

// The four terms above for every knight, bishop, rook and queen on the board.
void evaluatePieces(const Position& position, EvaluationScratch& scratch);

// Bishops shut in by enemy pawns on the rim or by their own centre pawns.
void evaluateTrappedBishops(const Position& position, EvaluationScratch& scratch);
