// Perft: the number of leaves of the legal move tree to a fixed depth, counted with
// the search's own move picker and legality test, for checking move generation.
#pragma once

#include <cstdint>

struct SearchContext;

// Leaves of the legal move tree below the context's position, depth plies deep
// (1 for depth 0). The position is back as it was afterwards.
std::uint64_t perft(SearchContext& context, int depth);

// "go perft N": one line "<move>: <leaves>" per legal root move in the picker's
// order, an empty line, then "Nodes searched: <total>".
void runPerftCommand(SearchContext& context, int depth);
