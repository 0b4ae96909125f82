// Perft: the number of leaves of the legal move tree to a fixed depth, for checking
// move generation. Two counters: a fast one on the direct legal move generator, and
// one that walks the tree with the search's own move picker and legality test.
#pragma once

#include <cstdint>

struct SearchContext;

// Leaves of the legal move tree below the context's position, depth plies deep
// (1 for depth 0): the last ply is counted without making its moves, and only legal
// moves are made above it. The position is back as it was afterwards.
std::uint64_t perft(SearchContext& context, int depth);

// The same number, counted the way the search sees the tree: every node's moves from
// the staged picker, each made and then tested for a king left in check. Proves that
// the picker hands out every legal move exactly once.
std::uint64_t countLeavesWithPicker(SearchContext& context, int depth);

// "go perft N": one line "<move>: <leaves>" per legal root move in the picker's
// order, an empty line, then "Nodes searched: <total>". The leaves below each root
// move are counted by perft.
void runPerftCommand(SearchContext& context, int depth);
