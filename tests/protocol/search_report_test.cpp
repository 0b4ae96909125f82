/*
 * Pins down the text a report gives for scores and for the main line. Nothing is searched: the
 * scores are plain numbers, and the variation is written by hand into a context before it is
 * formatted.
 */
#include "protocol/search_report.h"

#include <gtest/gtest.h>

#include <memory>

#include "test_support.h"

namespace {

TEST(SearchReport, ScoresReadAsCentipawnsOrMateDistances) {
  // Above a tablebase win only mates score, and the bounds of searches that met one.
  EXPECT_EQ("cp 29000", formatScore(29000));
  EXPECT_EQ("cp -29000", formatScore(-29000));
  // The distance to 30000 is in half-moves and is shown in moves, rounded up: 29995 is 5 away and
  // gives 3, 29896 is 104 away and gives 52.
  EXPECT_EQ("mate 52", formatScore(29896));
  EXPECT_EQ("mate 50", formatScore(29900));
  EXPECT_EQ("mate -50", formatScore(-29900));
  EXPECT_EQ("mate 50", formatScore(29901));
  EXPECT_EQ("mate 1", formatScore(29999));
  EXPECT_EQ("mate 3", formatScore(29995));
  EXPECT_EQ("mate -1", formatScore(-29998));
  EXPECT_EQ("mate -2", formatScore(-29996));
  EXPECT_EQ("mate 0", formatScore(-30000));  // already mated
  EXPECT_EQ("cp -35", formatScore(-35));
}

TEST(SearchReport, VariationShowsAtMostEightMoves) {
  initializeEngineForTests();
  auto context = std::make_unique<SearchContext>();
  const Move line[] = {makeMoveWord(G1, F3), makeMoveWord(G8, F6), makeMoveWord(F3, G1), makeMoveWord(F6, G8)};
  // Twelve moves are stored so that the limit of eight has something to cut off.
  for (int i = 0; i < 12; ++i) context->principalVariation.moves[i] = static_cast<std::uint16_t>(line[i % 4]);
  context->principalVariation.moves[6] = static_cast<std::uint16_t>(makeMoveWord(E7, E8, KNIGHT));
  context->principalVariation.length = 12;
  char text[256];
  formatPrincipalVariation(*context, text, sizeof text);
  EXPECT_STREQ("g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 e7e8n f6g8", text);
  context->principalVariation.length = 2;
  formatPrincipalVariation(*context, text, sizeof text);
  EXPECT_STREQ("g1f3 g8f6", text);
  // An empty move ends the text even though the length still says 2.
  context->principalVariation.moves[1] = NO_MOVE;
  formatPrincipalVariation(*context, text, sizeof text);
  EXPECT_STREQ("g1f3", text);
}

}  // namespace
