// Perft: the number of leaves of the legal move tree to a fixed depth, for checking
// move generation. Two counters: a fast one on the direct legal move generator, and
// one that walks the tree with the search's own move picker and legality test.
#pragma once

#include <cstdint>

#include "board/types.h"

// Leaves of the legal move tree below the position, depth plies deep (1 for depth
// 0, at most MAX_PLY_RECORDS - 1 plies): the last ply is counted without making its
// moves, and only legal moves are made above it. The position is back as it was
// afterwards.
std::uint64_t perft(Position& position, int depth);

// The same number, counted the way the search sees the tree: every node's moves from
// the staged picker, each made and then tested for a king left in check. Proves that
// the picker hands out every legal move exactly once.
std::uint64_t countLeavesWithPicker(Position& position, int depth);

// "go perft N": one line "<move>: <leaves>" per legal root move in the picker's
// order, an empty line, then "Nodes searched: <total>". The leaves below each root
// move are counted by perft.
void runPerftCommand(Position& position, int depth);
