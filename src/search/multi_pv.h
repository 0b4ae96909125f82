// Several best lines at once ("MultiPV"): the lines of the last complete
// iteration, which the reports print and a stopped iteration falls back on.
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

// Best first; count 0 until an iteration has completed.
struct MultiPvLines {
  std::int32_t count;
  PrincipalVariationLine lines[MAX_MULTI_PV];
};
