// Legal moves generated directly, without making any: for counting the legal move
// tree fast. Pinned pieces keep to their line, a single check limits the other
// pieces to the checker and the squares between it and the king, a double check
// leaves king moves only, the king avoids every attacked square, and en passant
// gets a full test of the king's lines.
#pragma once

#include "board/types.h"

// Writes every legal move of the side to move (no ordering value, in no particular
// order) and returns their number, at most MAX_MOVES.
int generateLegalMoves(const Position& position, Move* moves);

// The number of legal moves of the side to move, without listing them.
int countLegalMoves(const Position& position);
