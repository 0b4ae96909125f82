// The limits of "go" and the best move they end with, driven through the real
// executable: every limit applies, every search can be stopped, analysis and
// pondering wait to be told, and the move played is the line reported last.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "board/position.h"
#include "engine_process.h"
#include "protocol/uci_fixture.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using std::chrono::steady_clock;

const char* MIDDLEGAME = "r1bq1rk1/ppp2ppp/2np1n2/2b1p3/2B1P3/2PP1N2/PP3PPP/RNBQ1RK1 w - - 0 7";
// Accepted by the engine, and so full of queens that one iteration takes minutes.
const char* QUEENS = "7k/5ppp/QQQQ4/QQQ5/qqqq4/qqq5/5PPP/7K w - - 0 1";
const char* MATE_IN_ONE = "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1";

class UciLimits : public UciSession {
 protected:
  // The move played is the first move of the line reported last; the ponder move
  // is that line's second move, or none.
  void expectMovePlayedIsTheLineReported(const std::vector<std::string>& lines, const std::string& fen) {
    ASSERT_FALSE(lines.empty());
    const BestMoveLine played = bestMoveOf(lines);
    EXPECT_TRUE(legalIn(fen, played.best)) << lines.back();
    const std::vector<std::string> variation = variationOf(lastScoreLine(lines));
    ASSERT_FALSE(variation.empty()) << lastScoreLine(lines);
    EXPECT_EQ(variation[0], played.best) << lastScoreLine(lines);
    EXPECT_EQ(variation.size() >= 2 ? variation[1] : "", played.ponder) << lastScoreLine(lines);
  }
};

TEST_F(UciLimits, EveryLimitEndsTheFirstIterationOfAWildPosition) {
  engine.send(std::string("position fen ") + QUEENS);
  std::vector<std::string> lines;
  // Each of these took minutes when the first iteration always ran to its end.
  for (const char* command : {"go movetime 200", "go nodes 5000", "go wtime 1000 btime 1000"}) {
    EXPECT_LT(timedSearch(command, lines, seconds(20)), 5000) << command;
    expectMovePlayedIsTheLineReported(lines, QUEENS);
  }
  engine.send("go depth 1");
  expectNoBestMoveFor(milliseconds(300));
  EXPECT_LT(timedSearch("stop", lines, seconds(20)), 3000);
  expectMovePlayedIsTheLineReported(lines, QUEENS);
}

TEST_F(UciLimits, TinyNodeLimitsStillPlayALegalMove) {
  engine.send("position startpos");
  for (const char* command :
       {"go nodes 1", "go nodes 2", "go nodes 10", "go nodes 50", "go nodes", "go nodes -1", "go nodes abc"}) {
    std::vector<std::string> lines;
    timedSearch(command, lines);
    ASSERT_FALSE(lines.empty()) << command;
    EXPECT_NE("0000", bestMoveOf(lines).best) << command;
    expectMovePlayedIsTheLineReported(lines, START_FEN);
  }
}

TEST_F(UciLimits, SeveralLimitsEndAtTheFirstOneReached) {
  engine.send(std::string("position fen ") + MIDDLEGAME);
  std::vector<std::string> lines;
  // Depth 30 alone would take far longer than the clock allows.
  EXPECT_LT(timedSearch("go movetime 100 depth 30", lines), 3000);
  EXPECT_TRUE(legalIn(MIDDLEGAME, bestMoveOf(lines).best));
  EXPECT_LT(timedSearch("go depth 30 wtime 300 btime 300", lines), 3000);
  EXPECT_TRUE(legalIn(MIDDLEGAME, bestMoveOf(lines).best));

  // A GUI's negative clock for a late player leaves nothing to spend, however
  // large the increment (it allowed 9.5 s when it read as a fixed time per move).
  EXPECT_LT(timedSearch("go wtime -50 btime -50 winc 10000 binc 10000", lines), 2000);
  EXPECT_TRUE(legalIn(MIDDLEGAME, bestMoveOf(lines).best));

  // The clock would allow minutes; depth and nodes end the search first.
  timedSearch("go depth 3 wtime 600000 btime 600000", lines);
  EXPECT_EQ(0u, lastScoreLine(lines).find("info depth 3 ")) << lastScoreLine(lines);
  timedSearch("go nodes 3000 movetime 600000", lines);
  const std::string final = lastScoreLine(lines);
  const std::size_t at = final.find(" nodes ");
  ASSERT_NE(std::string::npos, at) << final;
  EXPECT_LT(std::stol(final.substr(at + 7)), 10000) << final;
}

TEST_F(UciLimits, AnalysisAndPonderingAnswerOnlyWhenTold) {
  // The mate is found at once and the search ends by itself; the move waits.
  engine.send(std::string("position fen ") + MATE_IN_ONE);
  engine.send("go infinite");
  expectNoBestMoveFor(milliseconds(500));
  std::vector<std::string> lines = engine.readUntil("bestmove", milliseconds(1));
  ASSERT_TRUE(lines.empty());
  engine.send("stop");
  lines = engine.readUntil("bestmove", seconds(2));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ("a1a8", bestMoveOf(lines).best);
  EXPECT_NE(std::string::npos, lastScoreLine(lines).find(" score mate 1 "));

  engine.send("go ponder wtime 1000 btime 1000");
  expectNoBestMoveFor(milliseconds(500));
  engine.send("ponderhit");
  lines = engine.readUntil("bestmove", seconds(2));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ("a1a8", bestMoveOf(lines).best);

  engine.send("go infinite depth 2");
  expectNoBestMoveFor(milliseconds(300));
  engine.send("stop");
  ASSERT_FALSE(engine.readUntil("bestmove", seconds(2)).empty());

  // Nothing to search: a stalemate and a refused position answer only on "stop".
  for (const char* fen : {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "8/8/8/8/8/8/8/8 w - - 0 1"}) {
    engine.send(std::string("position fen ") + fen);
    engine.send("go infinite");
    expectNoBestMoveFor(milliseconds(300));
    engine.send("stop");
    lines = engine.readUntil("bestmove", seconds(2));
    ASSERT_FALSE(lines.empty()) << fen;
    EXPECT_EQ("bestmove 0000", lines.back()) << fen;
    EXPECT_NE(std::string::npos, lines[lines.size() - 2].find("info depth")) << fen;
  }
  engine.send("go ponder wtime 1000 btime 1000");  // still the refused position
  expectNoBestMoveFor(milliseconds(300));
  engine.send("ponderhit");
  lines = engine.readUntil("bestmove", seconds(2));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ("bestmove 0000", lines.back());
  engine.send("isready");
  ASSERT_EQ(1u, engine.readUntil("readyok", seconds(2)).size());  // nothing owed any more
}

TEST_F(UciLimits, MateSearchPlaysTheLineItReports) {
  // No mate within six moves: the fallback move is the line reported.
  const char* blocked = "7k/8/8/1p1p1p1p/pPpPpPpP/P1P1P1P1/8/K7 w - - 0 1";
  engine.send(std::string("position fen ") + blocked);
  std::vector<std::string> lines;
  timedSearch("go mate 6", lines, seconds(30));
  expectMovePlayedIsTheLineReported(lines, blocked);

  // A proven mate, and the mating move kept out by "searchmoves".
  const char* mateInTwo = "2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - 0 1";
  engine.send(std::string("position fen ") + mateInTwo);
  timedSearch("go mate 2", lines);
  expectMovePlayedIsTheLineReported(lines, mateInTwo);
  EXPECT_EQ("g3g6", bestMoveOf(lines).best);
  timedSearch("go mate 2 searchmoves a2a3 h2h3", lines);
  expectMovePlayedIsTheLineReported(lines, mateInTwo);
  const std::string best = bestMoveOf(lines).best;
  EXPECT_TRUE(best == "a2a3" || best == "h2h3") << best;
  timedSearch("go mate 2 searchmoves a2a3 g3g6", lines);
  EXPECT_EQ("g3g6", bestMoveOf(lines).best);

  // A stalemated root is a draw, not a mate.
  engine.send("position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1");
  timedSearch("go mate 3", lines);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ("bestmove 0000", lines.back());
  EXPECT_NE(std::string::npos, lastScoreLine(lines).find(" score cp 0 ")) << lastScoreLine(lines);

  // The longest mate asked for stays inside the search's records; "stop" ends it.
  engine.send("position startpos");
  engine.send("go mate 100");
  expectNoBestMoveFor(milliseconds(300));
  timedSearch("stop", lines, seconds(3));
  expectMovePlayedIsTheLineReported(lines, START_FEN);
}

// The options whose names begin with the word "value" are set from the command
// loop, and the evaluation and the search see them.
TEST_F(UciLimits, MaterialAndBishopPairOptionsReachTheEvaluation) {
  // The last line of "eval" is "info string eval <score>".
  const auto evaluation = [this]() {
    engine.send("eval");
    const std::string prefix = "info string eval ";
    std::string line;
    while (engine.readLine(line, seconds(5))) {
      const std::vector<std::string> tokens = tokensOf(line);
      if (line.rfind(prefix, 0) == 0 && tokens.size() == 4 && tokens[3].find_first_not_of("-0123456789") == std::string::npos) {
        return std::stoi(tokens[3]);
      }
    }
    ADD_FAILURE() << "no evaluation";
    return 0;
  };
  const auto searchScore = [this]() {
    engine.send("go depth 3");
    const std::string final = lastScoreLine(engine.readUntil("bestmove", seconds(10)));
    const std::size_t at = final.find(" score cp ");
    EXPECT_NE(std::string::npos, at) << final;
    return at == std::string::npos ? 0 : std::stoi(final.substr(at + 10));
  };

  // White has the bishop pair, Black one bishop.
  engine.send("position fen r1bqk1nr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 0 1");
  const int withPair = evaluation();
  engine.send("setoption name value Bishop pair opening value 0");
  engine.send("setoption name value Bishop pair endgame value 0");
  const int withoutPair = evaluation();
  EXPECT_GE(withPair - withoutPair, 50);
  EXPECT_LE(withPair - withoutPair, 60);

  // Black has no queen: a dearer queen raises White's score by the difference.
  engine.send("position fen rnb1kbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  const int cheap = evaluation();
  const int cheapSearch = searchScore();
  engine.send("setoption name value Queen opening value 1100");
  engine.send("setoption name value Queen endgame value 1100");
  EXPECT_EQ(cheap + 125, evaluation());
  EXPECT_GE(searchScore() - cheapSearch, 100);
}

}  // namespace
