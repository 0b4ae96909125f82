// Playing below full strength ("UCI_LimitStrength", "UCI_Elo"): a search held to
// a number of nodes that finds several lines, and a random choice among them that
// strays the further from the best line the weaker the level.
#pragma once

#include <cstdint>

#include "search/multi_pv.h"
#include "search/search_context.h"

// The range of "UCI_Elo". The scale is that of the Debian stockfish's own
// UCI_Elo at 10 seconds plus 0.1 per move; the top is the engine unlimited.
inline constexpr int WEAKEST_ELO = 1320;
inline constexpr int FULL_STRENGTH_ELO = 2100;

// The most lines a limited search chooses among.
inline constexpr int LIMITED_LINES = 4;

// What a level plays with: the nodes a search may spend (0: no limit, the
// level is full strength), the temperature of the choice in centipawns (a line
// that many centipawns below the best is chosen e times less often; 0 always
// plays the best line), and the scale on which it judges scores: a score s
// counts as scale * tanh(s / scale), so that the further ahead a line is, the
// less the level tells how far.
struct StrengthLevel {
  std::uint64_t nodes;
  double temperature;
  double scoreScale;
};
StrengthLevel strengthLevel(int elo);

// The lines a search at the level finds: the user's MultiPV, raised to the
// lines a level that chooses needs.
int limitedLineCount(int elo, int multiPv);

// Which of the first LIMITED_LINES lines a search at the level plays, drawn with
// the seed: each with a weight that falls exponentially with its distance from
// the best line, on the level's scale of scores. A mate counts as the scale's
// top and a little more the nearer it is, so a weak level well ahead may miss
// one and a strong one plays the shortest it sees.
int chooseLimitedLine(const MultiPvLines& lines, int elo, std::uint64_t seed);

// A limited level chooses among the lines of its last complete iteration: the
// first LIMITED_LINES of them are kept after each.
void keepCompleteLines(MultiPvLines& kept, const MultiPvLines& lines);

// At the end of a search with a strength limit (context.limitedElo not 0): the
// line chosen among the kept ones becomes the best move, its score and its
// variation. Without two kept lines the best move stands.
void playLimitedLine(SearchContext& context, const MultiPvLines& kept);
