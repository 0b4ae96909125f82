// Win/draw/loss in the info lines ("UCI_ShowWDL"), driven through the real executable.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "protocol/uci_fixture.h"

namespace {

const std::string TABLES = "setoption name SyzygyPath value " VORANTIS_TEST_DATA_DIR "/syzygy";
const std::string SHOW = "setoption name UCI_ShowWDL value true";
const char* MIDDLEGAME = "position fen r1bq1rk1/ppp2ppp/2np1n2/2b1p3/2B1P3/2PP1N2/PP3PPP/RNBQ1RK1 w - - 0 7";

bool isPerMille(const std::string& token) {
  return !token.empty() && token.size() <= 4 && token.find_first_not_of("0123456789") == std::string::npos &&
         std::stoi(token) <= 1000;
}

// The "W D L" of a line with a score, checked to stand right after the score with
// three per-mille numbers that sum to 1000; "" where the line has no score.
std::string winDrawLossOf(const std::string& line) {
  const std::vector<std::string> tokens = tokensOf(line);
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i] != "score") continue;
    EXPECT_LT(i + 7, tokens.size()) << line;
    if (i + 7 >= tokens.size()) return "?";
    EXPECT_EQ("wdl", tokens[i + 3]) << line;
    EXPECT_EQ("tbhits", tokens[i + 7]) << line;
    int sum = 0;
    for (std::size_t k = i + 4; k < i + 7; ++k) {
      EXPECT_TRUE(isPerMille(tokens[k])) << line;
      sum += isPerMille(tokens[k]) ? std::stoi(tokens[k]) : 2000;
    }
    EXPECT_EQ(1000, sum) << line;
    return tokens[i + 4] + " " + tokens[i + 5] + " " + tokens[i + 6];
  }
  return "";
}

// The best line of the last report: the last line with a score, or with
// several lines the last one of rank 1.
std::string bestLine(const std::vector<std::string>& output) {
  for (auto line = output.rbegin(); line != output.rend(); ++line) {
    if (line->find(" score ") == std::string::npos) continue;
    const std::size_t rank = line->find(" multipv ");
    if (rank == std::string::npos || line->compare(rank, 11, " multipv 1 ") == 0) return *line;
  }
  return "";
}

struct Case {
  const char* name;
  std::vector<std::string> commands;  // up to the "go"
  const char* bestWinDrawLoss;        // of the best line at the end; "" for any the model gives
  int scoreLinesAtLeast;
};

class UciWinDrawLoss : public UciSession {
 protected:
  // The lines of one search after the commands, with one line and no tables
  // unless the commands say otherwise ("UCI_ShowWDL" keeps its last value).
  std::vector<std::string> search(const std::vector<std::string>& commands) {
    for (const char* reset : {"setoption name MultiPV value 1", "setoption name SyzygyPath value <empty>", "ucinewgame"}) {
      engine.send(reset);
    }
    for (const std::string& command : commands) engine.send(command);
    return engine.readUntil("bestmove");
  }
};

TEST_F(UciWinDrawLoss, EveryLineWithAScoreTellsWinDrawAndLossAfterIt) {
  const Case cases[] = {
      // First, while the option is still off.
      {"any letter case", {"setoption name uci_showwdl value TRUE", "position startpos moves e2e4", "go depth 5"}, "", 5},
      {"opening", {SHOW, "position startpos", "go depth 9"}, "", 9},
      {"several lines", {SHOW, "setoption name MultiPV value 3", MIDDLEGAME, "go depth 6"}, "", 18},
      {"a mate to give", {SHOW, "position startpos moves f2f3 e7e5 g2g4", "go depth 4"}, "1000 0 0", 1},
      {"mated", {SHOW, "position startpos moves f2f3 e7e5 g2g4 d8h4", "go depth 4"}, "0 0 1000", 1},
      {"stalemated", {SHOW, "position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "go depth 4"}, "0 1000 0", 1},
      {"a tablebase win", {SHOW, TABLES, "position fen 8/8/8/8/8/2k5/8/KQ6 w - - 0 1", "go depth 6"}, "1000 0 0", 1},
      {"a tablebase draw", {SHOW, TABLES, "position fen 8/8/8/3k4/8/8/8/KN6 w - - 0 1", "go depth 6"}, "0 1000 0", 1},
      {"a tablebase loss", {SHOW, TABLES, "position fen 8/8/8/8/8/2k5/8/KQ6 b - - 0 1", "go depth 6"}, "0 0 1000", 1},
      {"tablebase lines",
       {SHOW, TABLES, "setoption name MultiPV value 3", "position fen 8/8/8/8/8/2k5/8/KQ6 w - - 0 1", "go depth 6"},
       "1000 0 0", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> output = search(c.commands);
    ASSERT_FALSE(output.empty());
    int scoreLines = 0;
    for (const std::string& line : output) {
      if (line.find(" score ") == std::string::npos) continue;
      ++scoreLines;
      EXPECT_NE("", winDrawLossOf(line));
    }
    EXPECT_GE(scoreLines, c.scoreLinesAtLeast);
    if (c.bestWinDrawLoss[0] != '\0') {
      EXPECT_EQ(c.bestWinDrawLoss, winDrawLossOf(bestLine(output)));
    }
  }
}

TEST_F(UciWinDrawLoss, WithoutTheOptionNoLineHasIt) {
  // Never set (the session's first searches), set back to false, or set to
  // anything but "true"; with one line or several.
  const std::vector<std::vector<std::string>> ways = {
      {},
      {SHOW, "setoption name UCI_ShowWDL value false"},
      {SHOW, "setoption name UCI_ShowWDL value 1"},
  };
  for (const std::vector<std::string>& way : ways) {
    for (const char* lines : {"1", "3"}) {
      std::vector<std::string> commands = way;
      commands.insert(commands.end(), {std::string("setoption name MultiPV value ") + lines, MIDDLEGAME, "go depth 5"});
      const std::vector<std::string> output = search(commands);
      ASSERT_FALSE(output.empty());
      EXPECT_NE("", lastScoreLine(output));
      for (const std::string& line : output) EXPECT_EQ(std::string::npos, line.find("wdl")) << line;
    }
  }
}

}  // namespace
