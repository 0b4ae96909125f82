// Draw scaling: material configurations in which the stronger side cannot or can
// hardly win. The final score is multiplied by the factor and divided by 16.
#pragma once

#include "board/position.h"
#include "board/types.h"
#include "eval/piece_square.h"

// A rook or queen with three pawns, or with two pawns and another piece: scaled by none
// of endgameScale's cases. Inline, so that the common case costs the caller no call.
inline bool hasNoDrawishMaterial(const Position& position, int strongSide) {
  const int pawns = position.numberOfPawns[strongSide];
  const int pieces = kingAndPieces(position, strongSide) - 1;
  return (position.piecesOfType[ROOK | strongSide] | position.piecesOfType[QUEEN | strongSide]) != 0 && pawns >= 2 &&
         (pawns > 2 || pieces > 1);
}

// 0 (dead draw) .. 16 (unchanged) for the given strong side.
int endgameScale(const Position& position, int strongSide);

// Each side has exactly one bishop and the two stand on squares of different colours.
bool hasOppositeColouredBishops(const Position& position);
