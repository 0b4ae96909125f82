// Attack tests and the legality tests for moves that do not come from the generators.
#pragma once

#include "board/types.h"

// Whether a piece of colour `attacker` attacks the square, given the occupancy.
bool isSquareAttacked(const Position& position, Square square, int attacker, Bitboard occupancy);

// Whether the side to move's king is attacked.
bool sideToMoveInCheck(const Position& position);

// Whether the move could be made by the side to move, ignoring whether it leaves
// its own king attacked. Only the low 16 bits of the word count.
bool isPseudoLegalMove(const Position& position, Move move);

// Pseudo-legal, and the mover's king is not attacked after making it. Works on a
// private copy; the position is never touched.
bool isLegalMove(const Position& position, Move move);

// Whether moves can be made and tested in the position: exactly one king per
// side, since every attack test starts from both kings' squares.
bool hasOneKingPerSide(const Position& position);

// Whether the search can handle the position: exactly one king per side, at most
// 16 men and 8 pawns per colour, at most 15 pieces of one code, no pawn on the
// first or last rank, and the side not to move not in check.
bool isSearchablePosition(const Position& position);

// Whether making the move (pseudo-legal in the position) attacks the enemy king:
// directly, by discovery, by the castling rook or through an en-passant capture.
bool moveGivesCheck(const Position& position, Move move);
