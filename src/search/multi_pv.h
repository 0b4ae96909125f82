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

// A root in the Syzygy tables searched for several lines keeps all its moves, each
// ranked by the tables: the moves the root filter keeps (the best line comes from
// them) above the other wins, those above the draws, the draws above the losses.
// Lines rank by this first and by their search second, and read as their rank's
// verdict unless the search finds a mate.
inline constexpr int TABLEBASE_RANK_LOSS = 0;
inline constexpr int TABLEBASE_RANK_KEPT = 3;
struct TablebaseRootRanks {
  std::int32_t count;  // 0 at any other root
  std::uint16_t moves[256];
  std::int8_t ranks[256];
  std::int32_t verdictScore[TABLEBASE_RANK_KEPT + 1];
};
