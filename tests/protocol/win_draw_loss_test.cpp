#include "protocol/win_draw_loss.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace {

TEST(WinDrawLoss, ModelIsWellFormedMonotoneAndSymmetric) {
  // Material from bare kings to past the start (promotions), scores beyond any
  // evaluation's.
  for (int material = 0; material <= 100; material += 3) {
    WinDrawLoss previous = modelWinDrawLoss(-5000, material);
    for (int score = -5000; score <= 5000; ++score) {
      const WinDrawLoss expected = modelWinDrawLoss(score, material);
      ASSERT_EQ(1000, expected.win + expected.draw + expected.loss) << score << " " << material;
      ASSERT_GE(expected.win, 0);
      ASSERT_GE(expected.draw, 0);
      ASSERT_GE(expected.loss, 0);
      ASSERT_GE(expected.win, previous.win) << score << " " << material;
      ASSERT_LE(expected.loss, previous.loss) << score << " " << material;
      // The other side's view of the same position.
      const WinDrawLoss mirrored = modelWinDrawLoss(-score, material);
      ASSERT_NEAR(expected.win, mirrored.loss, 1) << score << " " << material;
      previous = expected;
    }
    // An even score is no one's win; a large one is nearly always won.
    const WinDrawLoss even = modelWinDrawLoss(0, material);
    EXPECT_EQ(even.win, even.loss);
    EXPECT_GT(even.draw, even.win);
    EXPECT_GE(modelWinDrawLoss(1000, material).win, 950);
    EXPECT_EQ(1000, modelWinDrawLoss(5000, material).win);
  }
}

TEST(WinDrawLoss, MaterialCountsPawnsMinorsRooksAndQueens) {
  initializeEngineForTests();
  struct Case {
    const char* fen;
    int material;
  };
  const Case cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 78},
      {"8/8/8/8/8/2k5/8/KQ6 w - - 0 1", 9},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0},
      {"1n2k3/2p5/8/8/8/8/5PP1/R3K2b b Q - 0 1", 3 + 1 + 5 + 2 + 3},
      {"QQQQk3/8/8/8/8/8/8/4K3 w - - 0 1", 36},
  };
  for (const Case& c : cases) EXPECT_EQ(c.material, modelMaterial(contextFromFen(c.fen)->position)) << c.fen;
}

TEST(WinDrawLoss, MatesAndTablebaseVerdictsAreCertain) {
  initializeEngineForTests();
  const char* start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
  const char* rookEnding = "8/8/8/8/8/2k5/8/KR6 w - - 0 1";
  struct Case {
    const char* fen;
    int score;
    bool rootInTablebases;
    WinDrawLoss expected;
  };
  const Case cases[] = {
      {start, 29999, false, {1000, 0, 0}},       // mate in 1
      {start, 29901, false, {1000, 0, 0}},       // mate in 50
      {start, -29998, false, {0, 0, 1000}},      // mated in 1
      {start, -30000, false, {0, 0, 1000}},      // mated
      {rookEnding, 29000, true, {1000, 0, 0}},   // tablebase win at the root
      {rookEnding, -29000, true, {0, 0, 1000}},  // tablebase loss at the root
      {rookEnding, 28950, false, {1000, 0, 0}},  // tablebase win found by the search
      {rookEnding, -28950, false, {0, 0, 1000}},
      {rookEnding, 0, true, {0, 1000, 0}},       // tablebase draw at the root
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, winDrawLossOf(c.score, contextFromFen(c.fen)->position, c.rootInTablebases))
        << c.fen << " " << c.score;
  }
  // Outside the tables an even score is the model's, and so is any evaluation.
  const auto rook = contextFromFen(rookEnding);
  EXPECT_EQ(modelWinDrawLoss(0, 5), winDrawLossOf(0, rook->position, false));
  EXPECT_EQ(modelWinDrawLoss(35, 78), winDrawLossOf(35, contextFromFen(start)->position, false));
  EXPECT_EQ(modelWinDrawLoss(12500, 5), winDrawLossOf(12500, rook->position, false));
}

}  // namespace
