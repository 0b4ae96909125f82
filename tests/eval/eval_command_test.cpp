/*
 * Checks the text that the eval command prints, once by calling runEvalCommand in this process and
 * once through the real engine. The first test compares the last line with the evaluator's own
 * result, and the second compares the line for men in the enemy half with sums worked out by hand.
 */
#include "eval/eval_command.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine_process.h"
#include "eval/eval_test_support.h"

namespace {

std::vector<std::string> outputLines(const Position& position) {
  // Captures must not overlap: GetCapturedStdout ends this one before another call can start the
  // next.
  testing::internal::CaptureStdout();
  runEvalCommand(position);
  std::istringstream output(testing::internal::GetCapturedStdout());
  std::vector<std::string> lines;
  for (std::string line; std::getline(output, line);) lines.push_back(line);
  return lines;
}

TEST(EvalCommand, LastLineIsTheScoreForTheSideToMove) {
  struct Case {
    const char* fen;
  };
  // Black is to move a queen down in the second row, so the sign matters there; the last board has
  // no kings, and the command must still print a score.
  const Case cases[] = {
      {START_FEN},
      {"rnb1kbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1"},
      {"8/8/8/8/8/3k4/P7/K7 w - - 0 1"},
      {"8/8/8/8/8/8/8/8 w - - 0 1"},
  };
  for (const Case& c : cases) {
    const Position position = eval_test::positionFromFen(c.fen);
    // Fresh tables for each case keep earlier positions from influencing the expected score.
    eval_test::EvaluationTablesForTest tables;
    const int score = tables.evaluate(position);
    const std::vector<std::string> lines = outputLines(position);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "info string eval " + std::to_string(score)) << c.fen;
    for (const std::string& line : lines) EXPECT_EQ(line.rfind("info string eval ", 0), 0u) << line;
    // Twice in a row gives the same answer.
    EXPECT_EQ(outputLines(position).back(), lines.back());
  }
  EXPECT_EQ(outputLines(eval_test::positionFromFen(START_FEN)).back(), "info string eval 20");
}

TEST(EvalCommand, EveryManInTheEnemyHalfCountsInItsBonus) {
  // Past seven men the weight stays 20, but the count it multiplies keeps growing.
  struct Case {
    const char* fen;
    const char* line;
  };
  // Eight pawns on the fifth rank give 8 * 20 = 160, and the king on e6 makes it nine men and 180.
  // The third row is the second with colours exchanged, which checks the black count.
  const Case cases[] = {
      {"4k3/8/8/PPPPPPPP/8/8/8/4K3 w - - 0 1", "info string eval enemy-half white 160 0 black 0 0"},
      {"4k3/8/4K3/PPPPPPPP/8/8/8/8 w - - 0 1", "info string eval enemy-half white 180 0 black 0 0"},
      {"8/8/8/8/pppppppp/4k3/8/4K3 b - - 0 1", "info string eval enemy-half white 0 0 black 180 0"},
      // Eleven men, and the rook on d7 counts once more: (1 + 11) * 20.
      {"4k3/3R4/2N1K3/PPPPPPPP/8/8/8/8 w - - 0 1", "info string eval enemy-half white 240 0 black 0 0"},
  };
  EngineProcess engine;
  for (const Case& c : cases) {
    engine.send(std::string("position fen ") + c.fen);
    engine.send("eval");
    // The answer to isready follows the eval output and marks its end, as the number of eval lines
    // is not fixed here.
    engine.send("isready");
    const std::vector<std::string> lines = engine.readUntil("readyok");
    // Stays empty when the line is missing or the engine does not answer in time, so the
    // comparison fails.
    std::string enemyHalf;
    for (const std::string& line : lines) {
      if (line.rfind("info string eval enemy-half ", 0) == 0) enemyHalf = line;
    }
    EXPECT_EQ(c.line, enemyHalf) << c.fen;
  }
}

}  // namespace
