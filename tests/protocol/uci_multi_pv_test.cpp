// Several best lines at once ("MultiPV"), driven through the real executable.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <vector>

#include "board/legality.h"
#include "board/position.h"
#include "engine_process.h"
#include "protocol/uci_text.h"
#include "test_support.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

const char* MIDDLEGAME = "r1bq1rk1/ppp2ppp/2np1n2/2b1p3/2B1P3/2PP1N2/PP3PPP/RNBQ1RK1 w - - 0 7";

struct Line {
  int depth = 0, rank = 0, score = 0;
  std::string scoreText;  // "cp 25", "mate 3"
  std::vector<std::string> variation;
  std::string searched;   // the line without its rank, time and nodes: what the search found
};

// An "info depth ... multipv ..." line, or rank 0 for any other.
Line parseLine(const std::string& text) {
  Line line;
  std::size_t cursor = 0;
  std::vector<std::string> tokens;
  for (std::string token = nextToken(text, cursor); !token.empty(); token = nextToken(text, cursor)) {
    tokens.push_back(token);
  }
  for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
    if (tokens[i] == "depth" && i == 1) line.depth = std::stoi(tokens[i + 1]);
    if (tokens[i] == "multipv") line.rank = std::stoi(tokens[i + 1]);
    if (tokens[i] == "score" && i + 2 < tokens.size()) {
      // Mates order beyond every centipawn score, nearer ones further out.
      const int value = std::stoi(tokens[i + 2]);
      line.score = tokens[i + 1] == "cp" ? value : value > 0 ? 100000 - value : -100000 - value;
      line.scoreText = tokens[i + 1] + " " + tokens[i + 2];
    }
    if (tokens[i] == "pv") line.variation.assign(tokens.begin() + static_cast<long>(i) + 1, tokens.end());
  }
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const bool counter = tokens[i] == "multipv" || tokens[i] == "time" || tokens[i] == "nodes";
    if (counter) {
      ++i;
    } else {
      line.searched += tokens[i] + " ";
    }
  }
  return line;
}

long long nodesOf(const std::string& text) {
  const std::size_t at = text.find(" nodes ");
  return at == std::string::npos ? -1 : std::stoll(text.substr(at + 7));
}

// The K lines of each complete iteration as the search reported them, by depth.
std::vector<std::vector<std::string>> iterationReports(const std::vector<std::string>& output, int count) {
  std::vector<std::vector<std::string>> reports;
  for (std::size_t i = 0; i + static_cast<std::size_t>(count) <= output.size(); ++i) {
    if (parseLine(output[i]).rank != 1) continue;
    std::vector<std::string> report(output.begin() + static_cast<long>(i),
                                    output.begin() + static_cast<long>(i) + count);
    if (parseLine(report.back()).rank != count) continue;
    const int depth = parseLine(report[0]).depth;
    if (static_cast<int>(reports.size()) <= depth) reports.resize(static_cast<std::size_t>(depth) + 1);
    if (reports[static_cast<std::size_t>(depth)].empty()) reports[static_cast<std::size_t>(depth)] = report;
  }
  return reports;
}

// The lines reported last before "bestmove": one per rank, 1..K in order.
std::vector<Line> finalLines(const std::vector<std::string>& output) {
  std::vector<Line> lines;
  for (auto text = output.rbegin(); text != output.rend(); ++text) {
    const Line line = parseLine(*text);
    if (line.rank == 0) continue;
    lines.insert(lines.begin(), line);
    if (line.rank == 1) break;
  }
  return lines;
}

// Word n of the "bestmove" line that ends the output (1 the move, 3 the ponder move).
std::string bestMoveWord(const std::vector<std::string>& output, int n) {
  if (output.empty()) return "";
  std::size_t cursor = 0;
  std::string word;
  for (int i = 0; i <= n; ++i) word = nextToken(output.back(), cursor);
  return word;
}

std::string bestMoveOf(const std::vector<std::string>& output) { return bestMoveWord(output, 1); }

std::string ponderMoveOf(const std::vector<std::string>& output) {
  return bestMoveWord(output, 2) == "ponder" ? bestMoveWord(output, 3) : "";
}

// K distinct legal root moves, each line complete, deeper lines first and best
// first among those of one depth, the best line's move played and its reply
// pondered.
void expectSoundLines(const std::vector<std::string>& output, const std::string& fen, std::size_t expected) {
  ASSERT_FALSE(output.empty());
  const std::vector<Line> lines = finalLines(output);
  ASSERT_EQ(expected, lines.size()) << output.back();
  std::set<std::string> firstMoves;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(static_cast<int>(i) + 1, lines[i].rank);
    ASSERT_FALSE(lines[i].variation.empty());
    EXPECT_TRUE(isLegalMove(contextFromFen(fen)->position, parseCoordinateMove(lines[i].variation[0])));
    firstMoves.insert(lines[i].variation[0]);
    if (i > 0) {
      EXPECT_LE(lines[i].depth, lines[i - 1].depth);
      if (lines[i].depth == lines[i - 1].depth) {
        EXPECT_LE(lines[i].score, lines[i - 1].score);
      }
    }
  }
  EXPECT_EQ(lines.size(), firstMoves.size());
  EXPECT_EQ(lines[0].variation[0], bestMoveOf(output));
  EXPECT_EQ(lines[0].variation.size() >= 2 ? lines[0].variation[1] : "", ponderMoveOf(output));
}

// The output with every time replaced by T.
std::vector<std::string> withoutTimes(std::vector<std::string> output) {
  for (std::string& line : output) {
    const std::size_t at = line.find(" time ");
    if (at == std::string::npos) continue;
    std::size_t end = at + 6;
    while (end < line.size() && line[end] != ' ') ++end;
    line = line.substr(0, at + 6) + "T" + line.substr(end);
  }
  return output;
}

TEST(UciMultiPv, OneLineIsReportedExactlyAsWithoutTheOption) {
  // A fixed-depth search, as the engine reported it before the option existed;
  // only the times may differ.
  const std::vector<std::string> expected = {
      "info depth 1 seldepth 2 time T nodes 1 score cp 31 tbhits 0 pv g1f3",
      "info depth 2 seldepth 3 time T nodes 53 score cp 13 tbhits 0 pv g1f3 b8c6",
      "info depth 3 seldepth 4 time T nodes 137 score cp 37 tbhits 0 pv g1f3 b8c6 f1c4",
      "info depth 3 seldepth 4 time T nodes 195 score cp 37 tbhits 0 pv g1f3 b8c6 f1c4",
      "info depth 4 seldepth 6 time T nodes 809 score cp 26 tbhits 0 pv g1f3 b8c6 f1c4 g8f6",
      "info depth 5 seldepth 8 time T nodes 3048 score cp 44 tbhits 0 pv g1f3 b8c6 f1c4 g8f6 b1c3",
      "info depth 6 seldepth 10 time T nodes 6298 score cp 20 tbhits 0 pv g1f3 b8c6 f1c4 g8f6 b1c3 f8c5",
      "info depth 6 seldepth 10 time T nodes 7655 score cp 20 tbhits 0 pv g1f3 b8c6 f1c4 g8f6 b1c3 f8c5",
      "bestmove g1f3 ponder b8c6",
  };
  for (const char* option : {"", "setoption name MultiPV value 1"}) {
    EngineProcess engine;
    engine.send(option);
    engine.send("position startpos moves e2e4 e7e5");
    engine.send("go depth 6 searchmoves g1f3 d2d4");
    EXPECT_EQ(expected, withoutTimes(engine.readUntil("bestmove"))) << option;
  }
}

TEST(UciMultiPv, SeveralLinesAreDistinctLegalAndSortedBestFirst) {
  EngineProcess engine;
  engine.send("setoption name MultiPV value 4");
  engine.send(std::string("position fen ") + MIDDLEGAME);
  engine.send("go depth 6");
  std::vector<std::string> output = engine.readUntil("bestmove");
  expectSoundLines(output, MIDDLEGAME, 4);
  // Every line of the last iteration carries its depth.
  for (const Line& line : finalLines(output)) EXPECT_EQ(6, line.depth);

  // Fewer moves than lines asked for: as many lines as moves.
  engine.send("go depth 5 searchmoves a2a3 h2h3");
  output = engine.readUntil("bestmove");
  expectSoundLines(output, MIDDLEGAME, 2);
  const char* threeMoves = "7k/8/8/8/8/8/8/K7 w - - 0 1";  // Ka2, Kb1 and Kb2
  engine.send(std::string("position fen ") + threeMoves);
  engine.send("setoption name MultiPV value 64");
  engine.send("go nodes 20000");
  expectSoundLines(engine.readUntil("bestmove"), threeMoves, 3);
}

TEST(UciMultiPv, AStoppedSearchReportsCompleteLines) {
  EngineProcess engine;
  engine.send("setoption name MultiPV value 3");
  engine.send(std::string("position fen ") + MIDDLEGAME);
  for (int wait : {5, 300, 900}) {
    engine.send("go infinite");
    std::string line;
    engine.readLine(line, milliseconds(wait));
    engine.send("stop");
    const std::vector<std::string> output = engine.readUntil("bestmove", seconds(5));
    ASSERT_FALSE(output.empty());
    EXPECT_TRUE(isLegalMove(contextFromFen(MIDDLEGAME)->position, parseCoordinateMove(bestMoveOf(output))));
    const std::vector<Line> lines = finalLines(output);
    // Before the first iteration is complete only the lines it completed exist.
    ASSERT_GE(lines.size(), 1u) << output.back();
    ASSERT_LE(lines.size(), 3u) << output.back();
    expectSoundLines(output, MIDDLEGAME, lines.size());
  }
  engine.send("go movetime 300");
  expectSoundLines(engine.readUntil("bestmove", seconds(5)), MIDDLEGAME, 3);
}

// The info lines with a score and the "bestmove" line: what a search found.
std::vector<std::string> searchResult(const std::vector<std::string>& output) {
  std::vector<std::string> result;
  for (const std::string& line : withoutTimes(output)) {
    if (line.find(" score ") != std::string::npos || line.rfind("bestmove", 0) == 0) result.push_back(line);
  }
  return result;
}

TEST(UciMultiPv, ARepeatedSearchFindsTheSameLines) {
  // Each line seeds the next iteration with its own moves and with nothing that
  // happens to lie behind them.
  EngineProcess engine;
  engine.send("setoption name MultiPV value 3");
  std::vector<std::string> results[2];
  for (std::vector<std::string>& result : results) {
    engine.send("ucinewgame");
    engine.send(std::string("position fen ") + MIDDLEGAME);
    engine.send("go depth 6");
    result = searchResult(engine.readUntil("bestmove"));
  }
  EXPECT_EQ(results[0], results[1]);
}

// Whether the report of an iteration holds the line as it stands.
bool reportHolds(const std::vector<std::string>& report, const Line& line) {
  for (const std::string& text : report) {
    if (parseLine(text).searched == line.searched) return true;
  }
  return false;
}

TEST(UciMultiPv, AStoppedIterationKeepsTheLinesItCompleted) {
  EngineProcess engine;
  engine.send("setoption name MultiPV value 3");
  const auto search = [&engine](const std::string& limit) {
    engine.send("ucinewgame");
    engine.send(std::string("position fen ") + MIDDLEGAME);
    engine.send("go " + limit);
    return engine.readUntil("bestmove");
  };
  // A search repeated from a cleared table finds the same: a node limit stops it
  // where the complete search was at that node.
  const std::vector<std::vector<std::string>> reports = iterationReports(search("depth 6"), 3);
  ASSERT_EQ(7u, reports.size());
  const std::vector<std::string>& fifth = reports[5];
  const std::vector<std::string>& sixth = reports[6];
  const long long fifthNodes = nodesOf(fifth[0]), sixthNodes = nodesOf(sixth[0]);

  // Stopped at its first node after the fifth iteration, and in the last root
  // move of the sixth iteration's third line.
  struct Case {
    long long nodes;
    std::size_t linesOfTheSixth;
  };
  for (const Case& stop : {Case{fifthNodes + 1, 0}, Case{sixthNodes - 1, 2}}) {
    const std::vector<std::string> output = search("nodes " + std::to_string(stop.nodes));
    expectSoundLines(output, MIDDLEGAME, 3);
    const std::vector<Line> lines = finalLines(output);
    ASSERT_EQ(3u, lines.size());
    // First the lines the stopped iteration completed, each as the sixth found it.
    std::set<std::string> firstMoves;
    for (std::size_t i = 0; i < stop.linesOfTheSixth; ++i) {
      EXPECT_EQ(6, lines[i].depth) << stop.nodes;
      EXPECT_TRUE(reportHolds(sixth, lines[i])) << lines[i].searched;
      firstMoves.insert(lines[i].variation[0]);
    }
    // Then the fifth's lines of the other moves, in their order.
    std::size_t next = stop.linesOfTheSixth;
    for (const std::string& text : fifth) {
      const Line line = parseLine(text);
      if (next == lines.size() || firstMoves.count(line.variation[0]) > 0) continue;
      EXPECT_EQ(line.searched, lines[next].searched) << stop.nodes;
      ++next;
    }
    EXPECT_EQ(lines.size(), next) << stop.nodes;
  }

  // Stopped anywhere in the sixth iteration: lines of the sixth depth first, then
  // lines of the fifth as they were.
  for (int quarter = 1; quarter <= 3; ++quarter) {
    const long long nodes = fifthNodes + (sixthNodes - fifthNodes) * quarter / 4;
    const std::vector<std::string> output = search("nodes " + std::to_string(nodes));
    expectSoundLines(output, MIDDLEGAME, 3);
    for (const Line& line : finalLines(output)) {
      if (line.depth != 6) {
        EXPECT_TRUE(reportHolds(fifth, line)) << nodes << ": " << line.searched;
      }
    }
  }
}

TEST(UciMultiPv, MatesEndTheSearchOnlyOnceEveryLineHasOne) {
  const char* rookMate = "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1";  // Rd8 mate, then a rook up
  const char* fourMates = "7k/5Q2/6K1/8/8/8/8/8 w - - 0 1";        // Qe8, Qf8, Qg7 and Qh7 mate
  const char* twoMated = "6k1/1R6/6K1/8/8/8/8/R7 b - - 0 1";       // Kf8 and Kh8, each mated
  struct Case {
    const char* fen;
    int lines;
    int depthLimit;
    int finalDepth;
    std::vector<std::string> scores;  // "cp" for any centipawn score
  };
  const Case cases[] = {
      {rookMate, 1, 8, 1, {"mate 1"}},  // one line ends on its mate at once
      {rookMate, 3, 8, 8, {"mate 1", "cp", "cp"}},
      {fourMates, 4, 30, 1, {"mate 1", "mate 1", "mate 1", "mate 1"}},
      {fourMates, 5, 30, 3, {"mate 1", "mate 1", "mate 1", "mate 1", "mate 2"}},
      {twoMated, 3, 30, 2, {"mate -1", "mate -1"}},  // fewer moves than lines
  };
  for (const Case& c : cases) {
    EngineProcess engine;
    engine.send("setoption name MultiPV value " + std::to_string(c.lines));
    engine.send(std::string("position fen ") + c.fen);
    engine.send("go depth " + std::to_string(c.depthLimit));
    const std::vector<std::string> output = engine.readUntil("bestmove");
    ASSERT_GE(output.size(), 2u) << c.fen;
    std::vector<Line> lines = finalLines(output);
    if (c.lines == 1) lines = {parseLine(output[output.size() - 2])};
    ASSERT_EQ(c.scores.size(), lines.size()) << c.fen << " " << c.lines;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(c.finalDepth, lines[i].depth) << c.fen << " " << c.lines << " line " << i + 1;
      const std::string& expected = c.scores[i];
      EXPECT_EQ(expected, lines[i].scoreText.substr(0, expected.size())) << c.fen << " " << c.lines;
    }
    if (c.lines > 1) expectSoundLines(output, c.fen, lines.size());
  }

  // Analysis goes on too, and ends only on "stop".
  EngineProcess engine;
  engine.send("setoption name MultiPV value 3");
  engine.send(std::string("position fen ") + rookMate);
  engine.send("go infinite");
  ASSERT_FALSE(engine.readUntil("info depth 12 ").empty());
  engine.send("stop");
  const std::vector<std::string> output = engine.readUntil("bestmove");
  expectSoundLines(output, rookMate, 3);
  EXPECT_EQ("d1d8", bestMoveOf(output));
}

TEST(UciMultiPv, ARootWithoutMovesReportsOnlyItsOwnResult) {
  struct Case {
    const char* fen;
    const char* score;
  };
  const Case cases[] = {{"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "cp 0"},     // stalemate
                        {"7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", "mate 0"}};  // mated
  for (const int count : {1, 2}) {
    for (const Case& c : cases) {
      EngineProcess engine;
      engine.send("setoption name MultiPV value " + std::to_string(count));
      // A search before leaves lines of its own behind.
      engine.send("position startpos");
      engine.send("go depth 4");
      ASSERT_FALSE(engine.readUntil("bestmove").empty());
      engine.send(std::string("position fen ") + c.fen);
      engine.send("go depth 1");
      const std::string rank = count > 1 ? " multipv 1" : "";
      const std::vector<std::string> expected = {
          "info depth 1 seldepth 1" + rank + " time T nodes 0 score " + c.score + " tbhits 0", "bestmove 0000"};
      EXPECT_EQ(expected, withoutTimes(engine.readUntil("bestmove"))) << c.fen << " MultiPV " << count;
    }
  }
}

TEST(UciMultiPvThreads, ThreadZeroReportsTheLines) {
  EngineProcess engine;
  engine.send("setoption name Number Of Threads value 3");
  engine.send("setoption name MultiPV value 3");
  engine.send(std::string("position fen ") + MIDDLEGAME);
  engine.send("go depth 7");
  expectSoundLines(engine.readUntil("bestmove", seconds(20)), MIDDLEGAME, 3);
  engine.send("go infinite");
  std::string line;
  engine.readLine(line, milliseconds(300));
  engine.send("stop");
  const std::vector<std::string> output = engine.readUntil("bestmove", seconds(5));
  expectSoundLines(output, MIDDLEGAME, 3);
}

}  // namespace
