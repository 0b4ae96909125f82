// The evaluation's score on a few thousand positions, recorded once: any change to
// the evaluation that is meant to leave its results alone (a faster term, a table
// read instead of a loop) must give every one of them exactly.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "eval/eval_test_support.h"

namespace {

using eval_test::EvaluationTablesForTest;
using eval_test::positionFromFen;

struct RecordedScore {
  std::string fen;
  int score;
};

// tests/data/evaluation_scores.txt: "fen;score" per line, the score for the side to
// move with the full window. The positions come from playouts of the bench and
// perft-suite positions, half their moves random, half the best by one-ply score.
std::vector<RecordedScore> recordedScores() {
  std::vector<RecordedScore> scores;
  std::ifstream file(VORANTIS_TEST_DATA_DIR "/evaluation_scores.txt");
  for (std::string line; std::getline(file, line);) {
    const std::size_t separator = line.rfind(';');
    if (separator == std::string::npos) continue;
    scores.push_back({line.substr(0, separator), std::stoi(line.substr(separator + 1))});
  }
  return scores;
}

TEST(EvaluationScores, EveryRecordedPositionKeepsItsScore) {
  const std::vector<RecordedScore> scores = recordedScores();
  ASSERT_GE(scores.size(), 3000u);
  std::vector<Position> positions;
  for (const RecordedScore& recorded : scores) positions.push_back(positionFromFen(recorded.fen));

  // Once with both tables filling up, once more with every entry found there.
  EvaluationTablesForTest tables;
  for (const char* pass : {"first evaluation", "from the tables"}) {
    int mismatches = 0;
    for (std::size_t i = 0; i < scores.size(); ++i) {
      const int score = tables.evaluate(positions[i]);
      if (score == scores[i].score) continue;
      if (++mismatches <= 10) ADD_FAILURE() << pass << ": " << scores[i].fen << " scores " << score << ", was " << scores[i].score;
    }
    EXPECT_EQ(0, mismatches) << pass;
  }
}

}  // namespace
