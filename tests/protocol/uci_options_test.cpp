// Options beyond the classic set, driven through the real executable.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "engine_process.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using std::chrono::steady_clock;

// The node count of the final info line of a search.
long finalNodes(const std::vector<std::string>& lines) {
  for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
    const std::size_t at = line->find(" nodes ");
    if (line->find(" score ") != std::string::npos && at != std::string::npos) return std::stol(line->substr(at + 7));
  }
  return -1;
}

TEST(UciOptions, ClearHashMakesTheNextSearchStartFromEmptyTables) {
  EngineProcess engine;
  engine.send("position startpos moves e2e4");
  engine.send("go depth 8");
  const long fresh = finalNodes(engine.readUntil("bestmove"));
  engine.send("go depth 8");
  const long warm = finalNodes(engine.readUntil("bestmove"));
  engine.send("setoption name Clear Hash");
  engine.send("go depth 8");
  const long cleared = finalNodes(engine.readUntil("bestmove"));
  EXPECT_LT(warm, fresh);  // the table served the repeated search
  EXPECT_EQ(fresh, cleared);

  // Sent during a search, it waits for the search's end.
  engine.send("go infinite");
  engine.send("setoption name Clear Hash");
  engine.send("stop");
  ASSERT_FALSE(engine.readUntil("bestmove").empty());
  engine.send("go depth 8");
  EXPECT_EQ(fresh, finalNodes(engine.readUntil("bestmove")));
}

TEST(UciOptions, MoveOverheadIsTakenOffTheTimeToSpend) {
  EngineProcess engine;
  engine.send("position startpos");
  const auto answerTime = [&engine](const char* command) {
    const auto start = steady_clock::now();
    engine.send(command);
    const std::vector<std::string> lines = engine.readUntil("bestmove", seconds(10));
    EXPECT_FALSE(lines.empty()) << command;
    EXPECT_NE(std::string::npos, lines.empty() ? 0 : lines.back().find("bestmove ")) << command;
    return std::chrono::duration_cast<milliseconds>(steady_clock::now() - start).count();
  };
  EXPECT_GE(answerTime("go movetime 1500"), 1000);
  engine.send("setoption name Move Overhead value 1300");
  EXPECT_LT(answerTime("go movetime 1500"), 1000);
  // More overhead than time: still a move, at once.
  engine.send("setoption name Move Overhead value 5000");
  EXPECT_LT(answerTime("go movetime 1500"), 1000);
  EXPECT_LT(answerTime("go wtime 3000 btime 3000"), 1000);
}

// A GUI or a server that loses 100 or 200 ms on every move, simulated: the lag is
// taken off the engine's clock after each answer. White plays 40 moves in 10 s and
// must never run out; Black answers at depth 1 and is not timed. (A suite of its
// own, outside the threaded ones, and skipped under AddressSanitizer: there the
// wall clock it spends is the sanitizer's, not the engine's.)
TEST(MoveOverheadClock, AMovesToGoControlWithLagStaysInsideTheClock) {
#if defined(__SANITIZE_ADDRESS__)
  // The clock is only tight for the engine as released: an instrumented engine
  // spends its margin on the sanitizer's checks, and under a loaded test run it
  // then loses on time now and then.
  GTEST_SKIP() << "a time control is measured on the uninstrumented engine";
#endif
  for (int lag : {100, 200}) {
    EngineProcess engine;
    engine.send("setoption name Move Overhead value " + std::to_string(lag));
    long clock = 10000;
    std::string moves;
    for (int move = 0; move < 40; ++move) {
      engine.send("position startpos" + (moves.empty() ? std::string() : " moves" + moves));
      const auto start = steady_clock::now();
      engine.send("go wtime " + std::to_string(clock) + " btime 10000 movestogo " + std::to_string(40 - move));
      const std::vector<std::string> answer = engine.readUntil("bestmove", seconds(15));
      ASSERT_FALSE(answer.empty());
      clock -= std::chrono::duration_cast<milliseconds>(steady_clock::now() - start).count() + lag;
      ASSERT_GT(clock, 0) << "lag " << lag << ", move " << move + 1;
      const std::string best = answer.back().substr(9, answer.back().find(' ', 9) - 9);
      engine.send("position startpos moves" + moves + " " + best);
      engine.send("go depth 1");
      const std::vector<std::string> reply = engine.readUntil("bestmove");
      ASSERT_FALSE(reply.empty());
      const std::string answerMove = reply.back().substr(9, reply.back().find(' ', 9) - 9);
      // A finished game starts again; the clock runs on.
      moves = answerMove == "0000" || best == "0000" ? "" : moves + " " + best + " " + answerMove;
    }
  }
}

// A fixed time per move gives up at most half of itself to the overhead.
TEST(UciOptions, MoveOverheadLeavesMovetimeHalfOfItsTime) {
  EngineProcess engine;
  engine.send("setoption name Move Overhead value 100");
  engine.send("position startpos");
  engine.send("go movetime 100");
  const std::vector<std::string> lines = engine.readUntil("bestmove");
  ASSERT_GE(lines.size(), 2u);
  const std::string& last = lines[lines.size() - 2];
  const std::size_t at = last.find(" time ");
  ASSERT_NE(std::string::npos, at) << last;
  EXPECT_GE(std::stoi(last.substr(at + 6)), 40) << last;
}

}  // namespace
