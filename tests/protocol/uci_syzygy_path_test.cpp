// The "SyzygyPath" option through the real executable: what it tells the GUI,
// that it may be changed at any moment of a search, with one thread or four,
// and that the probing library is loaded only once tables are asked for.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine_process.h"
#include "test_support.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

const std::filesystem::path TABLES = VORANTIS_TEST_DATA_DIR "/syzygy";
const std::string QUEEN_ENDING = "position fen 8/8/8/8/8/2k5/8/KQ6 w - - 0 1";

// The last line with a score in the lines.
std::string lastScoreLine(const std::vector<std::string>& lines) {
  for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
    if (line->find(" score ") != std::string::npos) return *line;
  }
  return "";
}

bool loadsLibrary(const EngineProcess& engine) {
  std::ifstream maps("/proc/" + std::to_string(engine.pid()) + "/maps");
  std::stringstream text;
  text << maps.rdbuf();
  return text.str().find("libfathom") != std::string::npos;
}

// A sequence of steps: a line to send, "<prefix" to read up to a line that
// starts with the prefix, "~N" to let N milliseconds pass (so that a search has
// ended by itself). The last search's score says whether probing is on at the end.
struct PathSequence {
  const char* name;
  std::vector<std::string> steps;
  bool tablesAtEnd;
};

std::vector<PathSequence> pathSequences() {
  const std::string tables = "setoption name SyzygyPath value " + TABLES.string();
  return {
      {"between searches, the word <empty>",
       {tables, QUEEN_ENDING, "go depth 3", "<bestmove", "isready", "<readyok", "setoption name SyzygyPath value <empty>",
        "isready", "<readyok", QUEEN_ENDING, "go depth 3", "<bestmove"},
       false},
      {"between searches, an empty value",
       {tables, QUEEN_ENDING, "go depth 3", "<bestmove", "setoption name SyzygyPath value", "isready", "<readyok",
        QUEEN_ENDING, "go depth 3", "<bestmove"},
       false},
      {"between searches, nothing found and the tables again",
       {tables, QUEEN_ENDING, "go depth 3", "<bestmove", "setoption name SyzygyPath value /nonexistent-syzygy",
        "go depth 3", "<bestmove", tables, "go depth 3", "<bestmove"},
       true},
      {"during a search",
       {tables, QUEEN_ENDING, "go infinite", "<info depth 2", "setoption name SyzygyPath value <empty>",
        "setoption name SyzygyPath value", "stop", "<bestmove", QUEEN_ENDING, "go depth 3", "<bestmove"},
       false},
      {"after a ponder search that ended by itself",
       {tables, QUEEN_ENDING, "go ponder depth 2", "<info depth 2", "~50", "setoption name SyzygyPath value",
        "ponderhit", "<bestmove", QUEEN_ENDING, "go depth 3", "<bestmove"},
       false},
      {"after an infinite search that ended by itself",
       {tables, QUEEN_ENDING, "go infinite depth 2", "<info depth 2", "~50", "setoption name SyzygyPath value <empty>",
        tables, "stop", "<bestmove", QUEEN_ENDING, "go depth 3", "<bestmove"},
       true},
  };
}

// Tables dropped or replaced at any moment never reach a search that probes
// them, with every thread probing: the engine keeps answering and ends cleanly.
TEST(UciSyzygyPathThreads, ChangesBetweenAndDuringSearchesAreSafe) {
  if (!std::filesystem::exists(TABLES / "KQvK.rtbw")) GTEST_SKIP() << "no Syzygy test tables at " << TABLES;
  for (const char* threads : {"1", "4"}) {
    for (const PathSequence& sequence : pathSequences()) {
      SCOPED_TRACE(std::string(sequence.name) + ", threads " + threads);
      EngineProcess engine({}, {}, true);
      engine.send(std::string("setoption name Number Of Threads value ") + threads);
      std::vector<std::string> lines;
      for (const std::string& step : sequence.steps) {
        if (step[0] == '<') {
          lines = engine.readUntil(step.substr(1));
          ASSERT_FALSE(lines.empty()) << "no " << step.substr(1) << ": " << engine.errorText();
        } else if (step[0] == '~') {
          std::this_thread::sleep_for(milliseconds(std::stoi(step.substr(1))));
        } else {
          engine.send(step);
        }
      }
      EXPECT_EQ(sequence.tablesAtEnd, lastScoreLine(lines).find(" score cp 29000 ") != std::string::npos)
          << lastScoreLine(lines);
      engine.send("quit");
      EXPECT_EQ(0, engine.waitForExit(seconds(30)));
      EXPECT_EQ("", engine.errorText());
    }
  }
}

// Each setting tells the GUI how many table files it found, or that it found
// none and where it looked; an empty value only turns probing off. Tables
// replaced after probes write nothing to standard error.
TEST(UciSyzygyPath, TellsWhatWasFoundAndNothingElse) {
  if (!std::filesystem::exists(TABLES / "KQvK.rtbw")) GTEST_SKIP() << "no Syzygy test tables at " << TABLES;
  ScopedTempDirectory scratch;
  std::filesystem::create_directory("tables");
  for (const char* file : {"KQvK.rtbw", "KQvK.rtbz", "KRvK.rtbw"}) {
    std::filesystem::create_symlink(TABLES / file, scratch.path() / "tables" / file);
  }
  const std::string tables = (scratch.path() / "tables").string();
  struct Case {
    std::string value;
    std::string told;  // empty: nothing
  };
  const std::string found = "info string Found 3 tablebases";
  const std::string missing = "/nonexistent-syzygy; " + tables + "/none";
  const Case cases[] = {
      {tables, found},
      {missing, "info string No Syzygy tablebases found in " + missing},
      {tables, found},
      {"", ""},
      {tables, found},
  };
  EngineProcess engine({}, {}, true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    engine.send("setoption name SyzygyPath value " + c.value);
    engine.send("isready");
    const std::vector<std::string> lines = engine.readUntil("readyok");
    ASSERT_FALSE(lines.empty());
    if (c.told.empty()) {
      EXPECT_EQ(1u, lines.size()) << lines[0];
    } else {
      ASSERT_EQ(2u, lines.size());
      EXPECT_EQ(c.told, lines[0]);
    }
    // A search opens the tables, so that the next setting has them to close.
    engine.send(QUEEN_ENDING);
    engine.send("go depth 4");
    ASSERT_FALSE(engine.readUntil("bestmove").empty());
  }
  EXPECT_NE(std::string::npos, engine.logText().find("### No Syzygy tablebases found in " + missing + " ###\n"));
  engine.send("quit");
  EXPECT_EQ(0, engine.waitForExit(seconds(30)));
  EXPECT_EQ("", engine.errorText());
}

// The engine runs without the probing library: it is loaded by the first
// non-empty path, not at start and not for an empty one.
TEST(UciSyzygyPath, TheLibraryIsLoadedOnlyForTables) {
  if (!std::filesystem::exists(TABLES / "KQvK.rtbw")) GTEST_SKIP() << "no Syzygy test tables at " << TABLES;
  EngineProcess engine;
  engine.send("uci");
  ASSERT_FALSE(engine.readUntil("uciok").empty());
  EXPECT_FALSE(loadsLibrary(engine));
  engine.send("setoption name SyzygyPath value");
  engine.send("isready");
  ASSERT_FALSE(engine.readUntil("readyok").empty());
  EXPECT_FALSE(loadsLibrary(engine));
  engine.send("setoption name SyzygyPath value " + TABLES.string());
  engine.send("isready");
  ASSERT_FALSE(engine.readUntil("readyok").empty());
  EXPECT_TRUE(loadsLibrary(engine));
}

}  // namespace
