// Clock handling seen from the interface: the answer comes before the flag falls.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "board/legality.h"
#include "board/position.h"
#include "engine_process.h"
#include "protocol/uci_text.h"
#include "test_support.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

// An increment larger than the clock is credited only after the move; the engine
// once budgeted it in advance and answered after about ten seconds on a 3 s clock.
TEST(UciTime, IncrementLargerThanTheClockIsNotSpentInAdvance) {
  EngineProcess engine;
  engine.send("uci");
  ASSERT_FALSE(engine.readUntil("uciok").empty());
  engine.send("position startpos");
  engine.send("isready");
  ASSERT_FALSE(engine.readUntil("readyok").empty());

  const auto start = steady_clock::now();
  engine.send("go wtime 3000 btime 3000 winc 10000 binc 10000");
  const std::vector<std::string> lines = engine.readUntil("bestmove", std::chrono::seconds(15));
  const auto elapsed = std::chrono::duration_cast<milliseconds>(steady_clock::now() - start).count();
  ASSERT_FALSE(lines.empty());
  std::size_t cursor = 0;
  nextToken(lines.back(), cursor);
  const std::string move = nextToken(lines.back(), cursor);
  EXPECT_TRUE(isLegalMove(contextFromFen(START_FEN)->position, parseCoordinateMove(move))) << lines.back();
  EXPECT_LT(elapsed, 3000);
  engine.send("quit");
  EXPECT_EQ(0, engine.waitForExit());
}

}  // namespace
