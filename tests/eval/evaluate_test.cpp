#include "eval/evaluate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/fen.h"
#include "eval/eval_test_support.h"
#include "eval/sample_positions.h"

namespace {

using eval_test::EvaluationTablesForTest;
using eval_test::mirrored;
using eval_test::positionFromFen;

std::vector<Position> variedPositions() {
  initializeEngineForTests();
  std::vector<std::string> fens = sample_positions::builtInFens();
  for (const std::string& fen : sample_positions::readEpdFens(VORANTIS_TEST_DATA_DIR "/perftsuite.epd")) {
    fens.push_back(fen);
  }
  return sample_positions::randomWalks(fens, 2, 60, 6, 20261222);
}

TEST(EvaluatePosition, InitialPositionScoresTheSideToMoveBonus) {
  EvaluationTablesForTest tables;
  EXPECT_EQ(tables.evaluate(positionFromFen(START_FEN)), 20);
}

TEST(EvaluatePosition, MirroredPositionsScoreTheSame) {
  EvaluationTablesForTest tables;
  const std::vector<Position> positions = variedPositions();
  ASSERT_GT(positions.size(), 1000u);
  int failures = 0;
  for (const Position& position : positions) {
    const int score = tables.evaluate(position);
    const int mirror = tables.evaluate(mirrored(position));
    if (score != mirror && failures++ < 10) {
      char fen[128];
      writeFen(position, fen);
      ADD_FAILURE() << fen << " scores " << score << ", mirrored " << mirror;
    }
  }
}

}  // namespace
