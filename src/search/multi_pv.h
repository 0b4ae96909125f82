// Several best lines at once ("MultiPV"): the lines the reports print, those of
// the last complete iteration, or after a stop the lines the stopped iteration
// completed and the last complete one's lines of the other moves.
#pragma once

#include <cstdint>

#include "board/types.h"
#include "search/principal_variation.h"

// The most lines a search finds.
inline constexpr int MAX_MULTI_PV = 64;

struct PrincipalVariationLine {
  Move move;  // the root move, with its score in the upper 16 bits
  std::int32_t score;
  std::int32_t depth;
  std::int32_t selectiveDepth;
  PrincipalVariation variation;
};

// Deeper lines first, each depth's best first; count 0 until a line is found.
struct MultiPvLines {
  std::int32_t count;
  PrincipalVariationLine lines[MAX_MULTI_PV];
};
