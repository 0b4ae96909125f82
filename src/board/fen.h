// Forsyth-Edwards Notation: reading and writing.
#pragma once

#include "board/types.h"

// Reads the board, side to move, castling rights, en-passant square and both move
// counters; the derived fields are left to completePosition. Returns 0, or -1 at
// the first syntax error, keeping what was read before it. A missing move number
// reads as 1. For Chess960 the castling field may also name the rooks by their files,
// and the position is marked as one of Chess960, whose castling is written as the
// king taking its rook.
int readFen(const char* text, Position& position, bool chess960 = false);

// Writes the FEN of a position, a Chess960 one with its castling rights in X-FEN; the
// buffer must hold at least 100 characters.
void writeFen(const Position& position, char* buffer);
