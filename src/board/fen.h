// Forsyth-Edwards Notation: reading and writing.
#pragma once

#include "board/types.h"

// Reads the board, side to move, castling rights, en-passant square and both move
// counters; the derived fields are left to completePosition. Returns 0, or -1 at
// the first syntax error, keeping what was read before it. A missing move number
// reads as 1.
int readFen(const char* text, Position& position);

// Writes the FEN of a position; the buffer must hold at least 100 characters.
void writeFen(const Position& position, char* buffer);
