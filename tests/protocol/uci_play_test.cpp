// Searches driven through the real executable, as a GUI drives them.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "board/position.h"
#include "engine_process.h"
#include "protocol/uci_fixture.h"
#include "protocol/uci_text.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

// White is to move here. The tests pass this same string both to the engine and to legalIn, so a
// best move is always checked against the position that was searched.
const char* MIDDLEGAME = "r1bq1rk1/ppp2ppp/2np1n2/2b1p3/2B1P3/2PP1N2/PP3PPP/RNBQ1RK1 w - - 0 7";

// Adds nothing to UciSession and serves to give these tests their own suite name. The engine and
// expectNoBestMoveFor that the tests use unqualified come from the base class.
class UciPlay : public UciSession {};

// The bounds are wide around the 300 ms asked for: under 100 ms the search would have given its
// time away, and up to 1500 ms leaves room for a busy machine. The clock starts before the command
// is sent, so the time to pass text through the pipes counts too.
TEST_F(UciPlay, FixedTimePerMove) {
  engine.send(std::string("position fen ") + MIDDLEGAME);
  const auto start = steady_clock::now();
  engine.send("go movetime 300");
  const std::vector<std::string> lines = engine.readUntil("bestmove");
  const auto elapsed = std::chrono::duration_cast<milliseconds>(steady_clock::now() - start).count();
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(legalIn(MIDDLEGAME, bestMoveOf(lines).best)) << lines.back();
  EXPECT_GE(elapsed, 100);
  EXPECT_LT(elapsed, 1500);
  // Every field before the variation, which GUIs read up to the end of the line.
  const std::string final = lastScoreLine(lines);
  EXPECT_TRUE(isCompleteInfoLine(final)) << final;
}

// A bound met near a mate (the aspiration window of KQ-K at depth 13 fails high at
// 29896, below the mate threshold) reads as a mate: no centipawn score lies above
// what the evaluation can reach.
TEST_F(UciPlay, MateBoundsReadAsMatesNotCentipawns) {
  // Queen and king against a bare king: deep enough, the search must see a mate, so both kinds of
  // score can turn up among the info lines.
  engine.send("position fen 4k3/8/8/8/8/8/8/3QK3 w - - 0 1");
  engine.send("go depth 14");
  const std::vector<std::string> lines = engine.readUntil("bestmove");
  ASSERT_FALSE(lines.empty());
  bool mateSeen = false;
  for (const std::string& line : lines) {
    const std::size_t at = line.find(" score ");
    // Lines without a score, the closing bestmove among them, have nothing to parse.
    if (at == std::string::npos) continue;
    // " score " is seven characters long, so the cursor lands on the kind. The first nextToken
    // reads "cp" or "mate", and the second reads on from there to the number.
    std::size_t cursor = at + 7;
    const std::string kind = nextToken(line, cursor);
    const int value = std::stoi(nextToken(line, cursor));
    mateSeen |= kind == "mate";
    if (kind == "cp") {
      // A bound of 29896 printed as "cp 29896" would fail here, while the same bound printed as a
      // mate passes.
      EXPECT_LT(std::abs(value), 20000) << line;
    }
  }
  // Without this the loop would also pass on output that held no mate score at all.
  EXPECT_TRUE(mateSeen);
}

// The time limit for each answer is 5 s, above the clock of the side to move. The FENs are the
// positions after the moves sent, with White to move in the first and Black in the second.
TEST_F(UciPlay, ClockWithAndWithoutMovesToGo) {
  engine.send("position startpos moves e2e4 e7e5");
  engine.send("go wtime 2000 btime 2000 winc 20 binc 20");
  std::vector<std::string> lines = engine.readUntil("bestmove", std::chrono::seconds(5));
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(legalIn("rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 2", bestMoveOf(lines).best));
  engine.send("position startpos moves e2e4");
  // After one move Black is to play, so the 3000 ms of btime, spread over five moves, is the clock
  // that counts.
  engine.send("go wtime 5000 btime 3000 movestogo 5");
  lines = engine.readUntil("bestmove", std::chrono::seconds(5));
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(legalIn("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", bestMoveOf(lines).best));
}

// Three things in order: no answer while the search runs, a prompt readyok that does not end it,
// and a best move only once stop is sent.
TEST_F(UciPlay, InfiniteAnalysisEndsOnStopAndAnswersIsReadyMeanwhile) {
  engine.send(std::string("position fen ") + MIDDLEGAME);
  engine.send("go infinite");
  expectNoBestMoveFor(milliseconds(400));
  engine.send("isready");
  const std::vector<std::string> ready = engine.readUntil("readyok", std::chrono::seconds(2));
  ASSERT_FALSE(ready.empty());
  // The lines read up to readyok may hold info from the running search, but a bestmove among them
  // would mean that isready had ended it.
  for (const std::string& line : ready) EXPECT_EQ(std::string::npos, line.find("bestmove"));
  engine.send("stop");
  const std::vector<std::string> lines = engine.readUntil("bestmove", std::chrono::seconds(2));
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(legalIn(MIDDLEGAME, bestMoveOf(lines).best));
}

TEST_F(UciPlay, PonderingWaitsForPonderHitOrStop) {
  engine.send("position startpos moves e2e4 e7e5 g1f3");
  engine.send("go ponder wtime 1000 btime 1000");
  expectNoBestMoveFor(milliseconds(700));  // past the budget: a ponder search never stops by the clock
  // From here the search is on the engine's own clock, so the best move must come without a stop.
  engine.send("ponderhit");
  std::vector<std::string> lines = engine.readUntil("bestmove", std::chrono::seconds(2));
  ASSERT_FALSE(lines.empty());
  const std::string afterNf3 = "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2";
  EXPECT_TRUE(legalIn(afterNf3, bestMoveOf(lines).best));

  // No new position is sent: the engine keeps the last one, and the move is checked against the
  // same FEN.
  engine.send("go ponder wtime 60000 btime 60000");
  expectNoBestMoveFor(milliseconds(300));
  engine.send("stop");
  lines = engine.readUntil("bestmove", std::chrono::seconds(2));
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(legalIn(afterNf3, bestMoveOf(lines).best));
}

// Neither search is sent a stop, so each bestmove here is the limit's own doing.
TEST_F(UciPlay, DepthAndNodeLimitsEndTheSearchByThemselves) {
  engine.send(std::string("position fen ") + MIDDLEGAME);
  engine.send("go depth 4");
  std::vector<std::string> lines = engine.readUntil("bestmove", std::chrono::seconds(10));
  ASSERT_FALSE(lines.empty());
  // Position 0 means that the line starts with this text, and the blank after the 4 keeps a depth
  // such as 40 from matching.
  EXPECT_EQ(0u, lastScoreLine(lines).find("info depth 4 "));
  engine.send("go nodes 20000");
  lines = engine.readUntil("bestmove", std::chrono::seconds(10));
  ASSERT_FALSE(lines.empty());
  const std::string final = lastScoreLine(lines);
  const std::size_t at = final.find(" nodes ");
  ASSERT_NE(std::string::npos, at);
  const long nodes = std::stol(final.substr(at + 7));
  // The count may pass the limit, since a search need not stop on the exact node, but by less than
  // half of it: 20000 to 29999 is accepted.
  EXPECT_GE(nodes, 20000);
  EXPECT_LT(nodes, 30000);
}

// The first position has a mate in two moves, so the search ends by itself with the key move. A
// UCI mate score counts moves, not plies.
TEST_F(UciPlay, MateSearchFindsTheMateAndStopsOnRequest) {
  engine.send("position fen 2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - 0 1");
  engine.send("go mate 2");
  std::vector<std::string> lines = engine.readUntil("bestmove", std::chrono::seconds(10));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ("g3g6", bestMoveOf(lines).best);
  EXPECT_NE(std::string::npos, lastScoreLine(lines).find("score mate 2"));

  // No mate within the length: a stop still gives a legal move.
  engine.send("position startpos");
  // No mate can be proved from the start position in this time, so the search is still running
  // when the stop arrives.
  engine.send("go mate 30");
  expectNoBestMoveFor(milliseconds(300));
  engine.send("stop");
  lines = engine.readUntil("bestmove", std::chrono::seconds(3));
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(legalIn(START_FEN, bestMoveOf(lines).best));
}

// Every go needs a bestmove, or a GUI would wait for ever. With nothing to play the answer is the
// null move "0000".
TEST_F(UciPlay, PositionsWithoutAMoveAnswerAtOnce) {
  engine.send("position fen rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3");  // mated
  engine.send("go wtime 10000 btime 10000");
  std::vector<std::string> lines = engine.readUntil("bestmove", std::chrono::seconds(3));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ("bestmove 0000", lines.back());
  // The bestmove line comes last, so size() - 2 picks the info line just before it.
  EXPECT_NE(std::string::npos, lines[lines.size() - 2].find("info depth"));
  EXPECT_NE(std::string::npos, lines[lines.size() - 2].find(" score mate 0 "));
  // The leading blank matters: "multipv" contains "pv" too, but not after a blank.
  EXPECT_EQ(std::string::npos, lines[lines.size() - 2].find(" pv"));  // no moves, no "pv" token
  engine.send("position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1");  // stalemate
  engine.send("go wtime 10000 btime 10000");
  lines = engine.readUntil("bestmove", std::chrono::seconds(3));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ("bestmove 0000", lines.back());
  EXPECT_NE(std::string::npos, lines[lines.size() - 2].find(" score cp 0 "));
  engine.send("position fen 8/8/8/8/8/8/8/8 w - - 0 1");  // refused
  engine.send("go depth 5");
  lines = engine.readUntil("bestmove", std::chrono::seconds(3));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ("bestmove 0000", lines.back());
}

// No stop is sent, so only the second go can end the infinite search. Each search owes its own
// bestmove, and the two reads take them in the order of the searches.
TEST_F(UciPlay, SecondGoStopsTheFirstSearch) {
  engine.send(std::string("position fen ") + MIDDLEGAME);
  engine.send("go infinite");
  expectNoBestMoveFor(milliseconds(200));
  engine.send("go depth 3");
  std::vector<std::string> first = engine.readUntil("bestmove", std::chrono::seconds(3));
  ASSERT_FALSE(first.empty());
  std::vector<std::string> second = engine.readUntil("bestmove", std::chrono::seconds(5));
  ASSERT_FALSE(second.empty());
  EXPECT_TRUE(legalIn(MIDDLEGAME, bestMoveOf(first).best));
  EXPECT_TRUE(legalIn(MIDDLEGAME, bestMoveOf(second).best));
}

TEST_F(UciPlay, SearchMovesRestrictTheRootMoves) {
  engine.send("position startpos");
  // Two edge pawn moves that a free search would hardly choose, so getting one of them shows that
  // the list was obeyed.
  engine.send("go depth 5 searchmoves a2a3 h2h3");
  const std::vector<std::string> lines = engine.readUntil("bestmove", std::chrono::seconds(5));
  const std::string best = bestMoveOf(lines).best;
  EXPECT_TRUE(best == "a2a3" || best == "h2h3") << best;
}

// The options must neither end the running search nor keep the engine from searching again once
// they take effect.
TEST_F(UciPlay, OptionsSentDuringASearchWaitForItsEnd) {
  engine.send(std::string("position fen ") + MIDDLEGAME);
  engine.send("go infinite");
  expectNoBestMoveFor(milliseconds(200));
  engine.send("setoption name Hash value 64");
  engine.send("setoption name Number Of Threads value 3");
  expectNoBestMoveFor(milliseconds(200));
  engine.send("stop");
  ASSERT_FALSE(engine.readUntil("bestmove", std::chrono::seconds(2)).empty());
  engine.send("go movetime 200");
  ASSERT_FALSE(engine.readUntil("bestmove", std::chrono::seconds(3)).empty());
}

// The path arrives while the search runs, and only the search after the stop is checked for its
// effect. The test depends on tables being present in that directory.
TEST_F(UciPlay, TablebasesSetDuringASearchServeTheNextOne) {
  engine.send("position fen 8/8/8/3k4/8/8/8/R3K3 w - - 0 1");
  engine.send("go infinite");
  expectNoBestMoveFor(milliseconds(100));
  engine.send("setoption name NalimovPath value /usr/share/gaviotatb/gtb4");
  engine.send("stop");
  ASSERT_FALSE(engine.readUntil("bestmove", std::chrono::seconds(2)).empty());
  engine.send("go depth 6");
  const std::vector<std::string> lines = engine.readUntil("bestmove", std::chrono::seconds(10));
  const std::string final = lastScoreLine(lines);
  // Six plies are far too few to reach a mate with the rook from here, so a mate score must come
  // from the tables.
  EXPECT_EQ(std::string::npos, final.find(" tbhits 0 ")) << final;
  EXPECT_NE(std::string::npos, final.find(" score mate ")) << final;
}

// Quit alone must end the infinite search, with no stop before it, and the exit code must be 0.
// The wait allows 3 s, but the check on the elapsed time is stricter.
TEST_F(UciPlay, QuitDuringASearchEndsTheProcessCleanly) {
  engine.send(std::string("position fen ") + MIDDLEGAME);
  engine.send("go infinite");
  expectNoBestMoveFor(milliseconds(200));
  const auto start = steady_clock::now();
  engine.send("quit");
  EXPECT_EQ(0, engine.waitForExit(std::chrono::seconds(3)));
  EXPECT_LT(std::chrono::duration_cast<milliseconds>(steady_clock::now() - start).count(), 1000);
}

TEST(UciPlayThreads, FourThreadsReportOneBestMove) {
  EngineProcess engine;
  engine.send("setoption name Number Of Threads value 4");
  engine.send(std::string("position fen ") + MIDDLEGAME);
  engine.send("go movetime 500");
  const std::vector<std::string> lines = engine.readUntil("bestmove", std::chrono::seconds(4));
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(legalIn(MIDDLEGAME, bestMoveOf(lines).best));
  engine.send("go depth 6");
  ASSERT_FALSE(engine.readUntil("bestmove", std::chrono::seconds(10)).empty());
  engine.send("isready");
  const std::vector<std::string> after = engine.readUntil("readyok", std::chrono::seconds(2));
  // A late info or bestmove line from the searches before would be read ahead of readyok and make
  // the size 2 or more.
  ASSERT_EQ(1u, after.size());  // exactly one bestmove per search, nothing after it
  engine.send("quit");
  EXPECT_EQ(0, engine.waitForExit());
}

}  // namespace
