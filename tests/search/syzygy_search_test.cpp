// Searches with Syzygy tables, driven through the real executable: won endings
// are converted to mate within the fifty-move rule, drawn ones are held, and
// the score reported is the tables' verdict.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/legality.h"
#include "board/make_move.h"
#include "board/position.h"
#include "engine_process.h"
#include "movegen/move_picker.h"
#include "protocol/uci_text.h"
#include "search/search.h"
#include "search/search_fixture.h"
#include "search/search_task.h"
#include "search/search_threads.h"
#include "tablebase/syzygy.h"
#include "test_support.h"

namespace {

using std::chrono::seconds;

const std::filesystem::path TABLES = VORANTIS_TEST_DATA_DIR "/syzygy";

std::string tokenAfter(const std::string& line, const std::string& word) {
  std::size_t cursor = 0;
  for (std::string token = nextToken(line, cursor); !token.empty(); token = nextToken(line, cursor)) {
    if (token == word) return nextToken(line, cursor);
  }
  return "";
}

// "cp 0", "mate 3", ... of the last line with a score.
std::string finalScore(const std::vector<std::string>& lines) {
  for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
    const std::size_t at = line->find(" score ");
    if (at == std::string::npos) continue;
    std::size_t cursor = at + 7;
    const std::string kind = nextToken(*line, cursor);
    return kind + " " + nextToken(*line, cursor);
  }
  return "";
}

long finalTablebaseHits(const std::vector<std::string>& lines) {
  for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
    if (line->find(" score ") != std::string::npos) return std::stol(tokenAfter(*line, "tbhits"));
  }
  return -1;
}

// The tables' result for the side to move, probed with a fresh half-move clock.
int tablesSay(const Position& position) {
  Position fresh = position;
  fresh.halfMoveClock = 0;
  return probeSyzygyWdl(fresh);
}

class UciSyzygy : public testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(TABLES / "KQvK.rtbw")) GTEST_SKIP() << "no Syzygy test tables at " << TABLES;
    initializeEngineForTests();
    ASSERT_GT(initialiseSyzygy(TABLES.c_str()), 0);
    engine.send("setoption name SyzygyPath value " + TABLES.string());
  }
  void TearDown() override { initialiseSyzygy(""); }

  // The engine's move in the position, searched by nodes, and the lines of the search.
  std::string engineMove(const std::string& fen, std::vector<std::string>& lines) {
    engine.send("position fen " + fen);
    engine.send("go nodes 20000");
    lines = engine.readUntil("bestmove", seconds(60));
    EXPECT_FALSE(lines.empty()) << fen;
    return lines.empty() ? "" : tokenAfter(lines.back(), "bestmove");
  }

  // Plays the engine against itself from the position for at most the given
  // number of plies; the position reached. Every move is legal, every move of a
  // side not lost keeps the tables' result, and its search reports that result
  // unless the engine's tables do not hold the position (reported false).
  std::unique_ptr<SearchContext> playOut(const std::string& start, int plies, bool reported = true) {
    auto game = contextFromFen(start);
    for (int ply = 0; ply < plies; ++ply) {
      MoveList legal;
      getLegalMoves(*game, legal);
      if (legal.numberOfMoves == 0 || game->position.halfMoveClock >= 100) break;
      const int result = tablesSay(game->position);
      char fen[128];
      writeFen(game->position, fen);
      std::vector<std::string> lines;
      const std::string move = engineMove(fen, lines);
      const Move parsed = parseCoordinateMove(move);
      if (!isLegalMove(game->position, parsed)) {
        ADD_FAILURE() << move << " is not legal in " << fen;
        break;
      }
      const std::string score = finalScore(lines);
      if (result == SYZYGY_WIN && reported) {
        EXPECT_TRUE(score == "cp 29000" || score.rfind("mate ", 0) == 0) << score << " in " << fen;
      }
      if (result == SYZYGY_DRAW && reported) {
        EXPECT_EQ("cp 0", score) << fen;
      }
      makeMove(*game, parsed);
      writeFen(game->position, fen);
      game = contextFromFen(fen);
      if (result != SYZYGY_LOSS) {
        EXPECT_EQ(-result, tablesSay(game->position)) << move << " led to " << fen;
      }
    }
    return game;
  }

  bool checkmated(SearchContext& context) {
    MoveList legal;
    getLegalMoves(context, legal);
    return legal.numberOfMoves == 0 && sideToMoveInCheck(context.position);
  }

  // A directory of links to the test tables that pass the filter.
  std::string tableSubset(bool (*wanted)(const std::filesystem::path&)) {
    const std::filesystem::path subset = scratch.path() / "subset";
    std::filesystem::create_directories(subset);
    for (const auto& entry : std::filesystem::directory_iterator(TABLES)) {
      const std::filesystem::path& file = entry.path();
      if ((file.extension() == ".rtbw" || file.extension() == ".rtbz") && wanted(file)) {
        std::filesystem::create_symlink(file, subset / file.filename());
      }
    }
    return subset.string();
  }

  ScopedTempDirectory scratch;
  EngineProcess engine;
};

bool winDrawLossFile(const std::filesystem::path& file) { return file.extension() == ".rtbw"; }

// "KQvKP.rtbw" holds four men: the letters but the "v".
bool fourMenFile(const std::filesystem::path& file) { return file.stem().string().size() == 5; }

TEST_F(UciSyzygy, WonEndingsAreMatedWithinTheFiftyMoveRule) {
  for (const char* start : {"8/8/8/3k4/8/8/8/4KQ2 w - - 0 1", "8/8/8/3k4/8/8/8/R3K3 w - - 0 1",
                            "8/8/8/4k3/8/8/8/KBN5 w - - 0 1"}) {
    SCOPED_TRACE(start);
    auto end = playOut(start, 200);
    EXPECT_TRUE(checkmated(*end)) << "no mate before the fifty-move rule";
    EXPECT_LT(end->position.halfMoveClock, 100);
  }
}

// Taking the move that reaches the next capture, pawn move or mate soonest, the
// engine mates from a position 58 plies from mate with best defence in at most
// those 58 plies, whatever the defence.
TEST_F(UciSyzygy, TheKnightAndBishopMateTakesNoLongerThanTheTablesSay) {
  auto end = playOut("8/6k1/6B1/8/8/8/5N2/1K6 w - - 0 1", 100);
  EXPECT_TRUE(checkmated(*end));
  EXPECT_LE(end->position.halfMoveClock, 58);
}

// Without the distance-to-zero files the root keeps the winning moves: a won
// ending is reported as won, and a winning promotion is played at once rather
// than put off behind moves that win as well.
TEST_F(UciSyzygy, WinDrawLossFilesAloneDecideTheRoot) {
  engine.send("setoption name SyzygyPath value " + tableSubset(winDrawLossFile));
  std::vector<std::string> lines;
  engineMove("8/8/8/3k4/8/8/8/4KQ2 w - - 0 1", lines);
  const std::string score = finalScore(lines);
  EXPECT_TRUE(score == "cp 29000" || score.rfind("mate ", 0) == 0) << score;
  const std::string promotion = engineMove("8/4P3/8/8/8/8/k7/4K3 w - - 0 1", lines);
  EXPECT_TRUE(promotion == "e7e8q" || promotion == "e7e8r") << promotion;
  auto end = playOut("8/4P3/8/8/8/8/k7/4K3 w - - 0 1", 100);
  EXPECT_TRUE(checkmated(*end));
}

// With the four-men files alone the tables know none of the endings their
// captures and promotions lead to: the engine plays as it does without tables,
// it does not stop short at a table's win where it sees a mate.
TEST_F(UciSyzygy, TablesWhoseEndingsAreMissingChangeNothing) {
  engine.send("setoption name SyzygyPath value " + tableSubset(fourMenFile));
  engine.send("position fen 8/8/8/3k4/3p4/8/8/1Q2K3 w - - 0 1");
  engine.send("go depth 14");
  EXPECT_EQ("mate", finalScore(engine.readUntil("bestmove", seconds(60))).substr(0, 4));
  for (const char* start : {"8/8/8/3k4/8/8/8/4KQ2 w - - 0 1", "4k3/8/4K3/4P3/8/8/8/8 w - - 0 1",
                            "8/8/8/3k4/3p4/8/8/1Q2K3 w - - 0 1"}) {
    SCOPED_TRACE(start);
    auto end = playOut(start, 100, false);
    EXPECT_TRUE(checkmated(*end)) << "no mate before the fifty-move rule";
  }
}

TEST_F(UciSyzygy, DrawnEndingsAreHeldAndScoredAsDraws) {
  // A bishop alone, the wrong bishop for a rook's pawn, and a pawn ending where
  // only one king move holds.
  for (const char* start : {"4k3/8/8/8/8/8/8/2B1K3 w - - 0 1", "k7/8/8/8/P7/8/8/1KB5 w - - 0 1",
                            "4k3/8/8/4K3/4P3/8/8/8 b - - 0 1"}) {
    SCOPED_TRACE(start);
    ASSERT_EQ(SYZYGY_DRAW, tablesSay(contextFromFen(start)->position));
    auto end = playOut(start, 16);
    EXPECT_FALSE(checkmated(*end));
  }
  // The only holding move is played and scored as the draw it is; the search
  // alone puts Black a pawn and a half down.
  std::vector<std::string> lines;
  EXPECT_EQ("e8e7", engineMove("4k3/8/8/4K3/4P3/8/8/8 b - - 0 1", lines));
  EXPECT_EQ("cp 0", finalScore(lines));
  EXPECT_GT(finalTablebaseHits(lines), 0);
}

// With several lines the root filter gives the first; the other lines come from the
// remaining moves, ranked by the tables, and read as their own verdicts.
TEST_F(UciSyzygy, SeveralLinesAtARootInTheTablesRankByTheirVerdicts) {
  struct Case {
    const char* fen;
    std::vector<std::string> scores;  // line by line; "win" is cp 29000 or a mate
  };
  const Case cases[] = {
      // Only the knight's way back holds the draw; every king move loses.
      {"8/6P1/6K1/k2n4/8/8/8/8 b - - 0 60", {"cp 0", "cp -29000", "cp -29000", "cp -29000"}},
      {"8/8/8/4k3/8/8/8/KQ6 w - - 0 1", {"win", "win", "win"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fen);
    std::vector<std::string> single;
    engine.send("setoption name MultiPV value 1");
    const std::string played = engineMove(c.fen, single);
    engine.send("setoption name MultiPV value " + std::to_string(c.scores.size()));
    engine.send("position fen " + std::string(c.fen));
    engine.send("go depth 8");
    const std::vector<std::string> lines = engine.readUntil("bestmove", seconds(60));
    ASSERT_FALSE(lines.empty());
    std::vector<std::string> scores, moves;
    for (auto line = lines.rbegin() + 1; line != lines.rend() && scores.size() < c.scores.size(); ++line) {
      const std::string rank = tokenAfter(*line, "multipv");
      if (rank.empty()) continue;
      EXPECT_EQ(std::to_string(c.scores.size() - scores.size()), rank) << *line;
      const std::string score = finalScore({*line});
      scores.insert(scores.begin(), score == "cp 29000" || score.rfind("mate ", 0) == 0 ? "win" : score);
      moves.insert(moves.begin(), tokenAfter(*line, "pv"));
    }
    EXPECT_EQ(c.scores, scores);
    EXPECT_EQ(moves.size(), std::set<std::string>(moves.begin(), moves.end()).size());
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(tokenAfter(lines.back(), "bestmove"), moves[0]);
    if (c.scores[0] == "cp 0") {
      EXPECT_EQ(played, moves[0]);  // the only move that holds
    }
  }
}

TEST_F(UciSyzygy, TheProbeLimitAndTheFiftyMoveRuleOptionsApply) {
  std::vector<std::string> lines;
  const char* spoiled = "8/6k1/6B1/8/8/8/5N2/1K6 w - - 60 100";  // 58 plies to mate, 60 on the clock
  engineMove(spoiled, lines);
  EXPECT_EQ("cp 0", finalScore(lines));
  engine.send("setoption name Syzygy50MoveRule value false");
  engineMove(spoiled, lines);
  EXPECT_EQ("cp 29000", finalScore(lines));
  engine.send("setoption name SyzygyProbeLimit value 0");
  engineMove("8/8/8/8/8/2k5/8/KQ6 w - - 0 1", lines);
  EXPECT_EQ(0, finalTablebaseHits(lines));
  // Four men: the root is searched, not decided by the tables.
  engine.send("setoption name SyzygyProbeLimit value 3");
  engineMove("8/8/8/8/3k4/8/8/KBN5 w - - 0 1", lines);
  EXPECT_NE("cp 29000", finalScore(lines));
}

TEST_F(UciSyzygy, AMissingDirectoryIsLoggedAndProbingStaysOff) {
  engine.send("setoption name SyzygyPath value /nonexistent/syzygy");
  std::vector<std::string> lines;
  engineMove("8/8/8/3k4/8/8/8/4KQ2 w - - 0 1", lines);
  EXPECT_EQ(0, finalTablebaseHits(lines));
  EXPECT_NE("cp 29000", finalScore(lines));
  EXPECT_NE(std::string::npos, engine.logText().find("### No Syzygy tablebases found in /nonexistent/syzygy ###\n"));

  // The tables again, and below the probe depth nothing is probed.
  engine.send("setoption name SyzygyPath value " + TABLES.string());
  engine.send("setoption name SyzygyProbeDepth value 100");
  const char* pawnEnding = "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1";  // pawn moves start fresh counts to probe
  engineMove(pawnEnding, lines);
  EXPECT_EQ(1, finalTablebaseHits(lines));  // the root alone
  engine.send("setoption name SyzygyProbeDepth value 1");
  engineMove(pawnEnding, lines);
  EXPECT_GT(finalTablebaseHits(lines), 1);
}

// Every thread filters the root through the tables and probes them in its
// search, one library call at a time.
TEST(UciSyzygyThreads, SeveralThreadsSearchTheFilteredRoot) {
  if (!std::filesystem::exists(TABLES / "KQvK.rtbw")) GTEST_SKIP() << "no Syzygy test tables at " << TABLES;
  EngineProcess engine;
  engine.send("setoption name Number Of Threads value 4");
  engine.send("setoption name SyzygyPath value " + TABLES.string());
  engine.send("position fen 4k3/8/8/4K3/4P3/8/8/8 b - - 0 1");
  engine.send("go depth 10");
  std::vector<std::string> lines = engine.readUntil("bestmove", seconds(30));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ("bestmove e8e7", lines.back().substr(0, 13));
  EXPECT_EQ("cp 0", finalScore(lines));
  engine.send("position fen 8/8/8/4k3/8/8/8/KBN5 w - - 0 1");
  engine.send("go movetime 300");
  lines = engine.readUntil("bestmove", seconds(30));
  ASSERT_FALSE(lines.empty());
  const std::string score = finalScore(lines);
  EXPECT_TRUE(score == "cp 29000" || score.rfind("mate ", 0) == 0) << score;
}

void silentCallback(int, SearchContext*) {}

const char* const PAWN_RACE = "8/8/4k3/8/1p6/8/6P1/4K3 w - - 0 1";  // pawn moves start fresh counts to probe

// A helper thread's search has no reporting callback, and probes all the same.
TEST(SyzygySearch, ASearchWithoutTheReportingCallbackProbes) {
  if (!std::filesystem::exists(TABLES / "KQvK.rtbw")) GTEST_SKIP() << "no Syzygy test tables at " << TABLES;
  SearchFixture fixture;
  ASSERT_GT(initialiseSyzygy(TABLES.c_str()), 0);
  SearchContext& context = fixture.setUp(PAWN_RACE);
  ASSERT_EQ(nullptr, context.callback);
  context.depthLimit = 8;
  iterativeDeepening(context, nullptr);
  EXPECT_GT(context.tablebaseHits, 1u);  // more than the root's probe
  initialiseSyzygy("");
}

// The hits a search reports are those of all its threads (each has at least
// its root's probe).
TEST(SyzygySearchThreads, TheHitsOfAllThreadsAreCounted) {
  if (!std::filesystem::exists(TABLES / "KQvK.rtbw")) GTEST_SKIP() << "no Syzygy test tables at " << TABLES;
  initializeEngineForTests();
  ASSERT_GT(initialiseSyzygy(TABLES.c_str()), 0);
  auto source = contextFromFen(PAWN_RACE);
  source->callback = silentCallback;
  source->depthLimit = 8;
  SearchTask task;
  task.kind = SEARCH_TASK_NORMAL;
  task.sourceContext = source.get();
  setThreadCount(4);
  runSearchAndWait(task);
  std::uint64_t sum = 0;
  for (int slot = 0; slot < 4; ++slot) {
    EXPECT_GT(threadContext(slot).tablebaseHits, 0u) << "thread " << slot;
    sum += threadContext(slot).tablebaseHits;
  }
  EXPECT_EQ(sum, searchTablebaseHitsOf(threadContext(0)));
  EXPECT_EQ(source->tablebaseHits, searchTablebaseHitsOf(*source));  // a context of no slot counts alone
  setThreadCount(1);
  initialiseSyzygy("");
}

}  // namespace
