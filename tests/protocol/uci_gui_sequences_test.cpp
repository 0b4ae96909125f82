// What real GUIs send, line for line, driven through the real executable.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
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

// GUIs choose the engine's working directory; where the log cannot be written the
// engine answers as anywhere else.
TEST(UciGuiSequences, AnUnwritableLogDirectoryChangesNoAnswer) {
  EngineProcess engine;
  engine.send("isready");
  ASSERT_FALSE(engine.readUntil("readyok").empty());
  std::filesystem::remove(engine.directory() / "vorantis.log");
  std::filesystem::create_directory(engine.directory() / "vorantis.log");
  engine.send("setoption name NalimovPath value /no/such/directory");
  engine.send("position fen 8/8/8/8/8/8/8/8 w - - 0 1");
  engine.send("isready");
  EXPECT_EQ(std::vector<std::string>{"readyok"}, engine.readUntil("readyok"));
  engine.send("position startpos");
  engine.send("go depth 4");
  const std::vector<std::string> lines = engine.readUntil("bestmove");
  ASSERT_FALSE(lines.empty());
  for (const std::string& line : lines) EXPECT_TRUE(line.rfind("info ", 0) == 0 || line.rfind("bestmove ", 0) == 0) << line;
}

}  // namespace
