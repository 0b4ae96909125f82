// What real GUIs send, line for line, driven through the real executable.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <vector>

#include "engine_process.h"

namespace {

using std::chrono::milliseconds;

// Scid at every engine start: the option names in its own letter case, and the
// advertised default "<empty>" of every string option sent back.
TEST(UciGuiSequences, ScidStartUpSetsMultiPvAndNoDirectories) {
  EngineProcess engine;
  for (const char* line : {"uci", "setoption name NalimovPath value <empty>", "setoption name SyzygyPath value <empty>",
                           "setoption name MultiPv value 3", "isready"}) {
    engine.send(line);
  }
  ASSERT_FALSE(engine.readUntil("readyok").empty());
  engine.send("position startpos moves e2e4");
  engine.send("go depth 6");
  std::set<std::string> ranks;
  for (const std::string& line : engine.readUntil("bestmove")) {
    const std::size_t at = line.find(" multipv ");
    if (line.rfind("info depth 6 ", 0) == 0 && at != std::string::npos) ranks.insert(line.substr(at + 9, 1));
  }
  EXPECT_EQ((std::set<std::string>{"1", "2", "3"}), ranks);
  EXPECT_EQ(std::string::npos, engine.logText().find("###")) << engine.logText();
}

// PyChess answers every "readyok" with "ucinewgame" and "stop". An idle "stop" that
// answered "readyok" fed that exchange forever; it now has no answer.
TEST(UciGuiSequences, PyChessAnswersToReadyOkEndAfterOneRound) {
  EngineProcess engine;
  engine.send("uci");
  ASSERT_FALSE(engine.readUntil("uciok").empty());
  engine.send("isready");
  int readyAnswers = 0;
  std::string line;
  while (readyAnswers < 50 && engine.readLine(line, milliseconds(1000))) {
    if (line != "readyok") continue;
    ++readyAnswers;
    engine.send("ucinewgame");
    engine.send("stop");
  }
  EXPECT_EQ(1, readyAnswers);
  engine.send("isready");
  EXPECT_EQ(std::vector<std::string>{"readyok"}, engine.readUntil("readyok"));
}

}  // namespace
