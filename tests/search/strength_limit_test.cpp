#include "search/strength_limit.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "search/score.h"

namespace {

// Each step up the scale searches at least as many nodes and strays no further;
// the top is the unlimited engine.
TEST(StrengthLimit, LevelsGrowStrongerUpTheScale) {
  StrengthLevel previous = strengthLevel(WEAKEST_ELO);
  EXPECT_GT(previous.nodes, 0u);
  EXPECT_GT(previous.temperature, 0);
  for (int elo = WEAKEST_ELO + 1; elo < FULL_STRENGTH_ELO; ++elo) {
    const StrengthLevel level = strengthLevel(elo);
    EXPECT_GE(level.nodes, previous.nodes) << elo;
    EXPECT_LE(level.temperature, previous.temperature) << elo;
    previous = level;
  }
  EXPECT_EQ(0u, strengthLevel(FULL_STRENGTH_ELO).nodes);
  EXPECT_EQ(0, strengthLevel(FULL_STRENGTH_ELO).temperature);
  EXPECT_EQ(1, limitedLineCount(FULL_STRENGTH_ELO, 1));
  EXPECT_EQ(LIMITED_LINES, limitedLineCount(WEAKEST_ELO, 1));
  EXPECT_EQ(10, limitedLineCount(WEAKEST_ELO, 10));
}

MultiPvLines linesScoring(std::initializer_list<int> scores) {
  MultiPvLines lines{};
  for (const int score : scores) lines.lines[lines.count++].score = score;
  return lines;
}

// How often each line is chosen over a thousand seeds.
std::vector<int> choices(const MultiPvLines& lines, int elo) {
  std::vector<int> chosen(static_cast<std::size_t>(lines.count), 0);
  for (std::uint64_t seed = 0; seed < 1000; ++seed) chosen[static_cast<std::size_t>(chooseLimitedLine(lines, elo, seed))] += 1;
  return chosen;
}

TEST(StrengthLimit, TheChoiceFavoursBetterLinesTheMoreTheStrongerTheLevel) {
  const MultiPvLines close = linesScoring({40, 30, 20, -500});
  const std::vector<int> weakest = choices(close, WEAKEST_ELO);
  // The weakest level strays among close lines, all but never to the one that
  // loses a piece.
  EXPECT_GT(weakest[0], weakest[1]);
  EXPECT_GT(weakest[1], weakest[2]);
  EXPECT_GT(weakest[2], 150);
  EXPECT_LT(weakest[3], 10);
  const std::vector<int> upper = choices(close, FULL_STRENGTH_ELO - 100);
  EXPECT_GT(upper[0], weakest[0]);
  EXPECT_EQ(0, upper[3]);
  EXPECT_EQ(1000, choices(close, FULL_STRENGTH_ELO)[0]);

  // Well ahead, the weakest level tells a mate from a big advantage less well: it
  // sometimes misses the mate, but not for a line that is mated.
  const MultiPvLines mate = linesScoring({MATE_SCORE - 1, 600, 550, -MATE_SCORE + 2});
  const std::vector<int> missed = choices(mate, WEAKEST_ELO);
  EXPECT_GT(missed[0], 500);
  EXPECT_GT(missed[1] + missed[2], 50);
  EXPECT_EQ(0, missed[3]);
  // Of two mates an upper level plays the shorter, by far the more often.
  const MultiPvLines mates = linesScoring({MATE_SCORE - 3, MATE_SCORE - 1, 900, 800});
  const std::vector<int> upperMates = choices(mates, FULL_STRENGTH_ELO - 100);
  EXPECT_GT(upperMates[1], 4 * upperMates[0]);
  EXPECT_EQ(1000, upperMates[0] + upperMates[1]);

  // One line, or none, is the line played.
  EXPECT_EQ(0, chooseLimitedLine(linesScoring({-100}), WEAKEST_ELO, 7));
  EXPECT_EQ(0, chooseLimitedLine(linesScoring({}), WEAKEST_ELO, 7));
}

}  // namespace
