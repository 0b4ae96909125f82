#include "tablebase/syzygy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/output.h"
#include "board/make_move.h"
#include "board/move_text.h"
#include "movegen/move_picker.h"
#include "search/search_context.h"
#include "test_support.h"

namespace {

// The 3- and 4-men tables the tests use, win/draw/loss and distance-to-zero files.
const std::filesystem::path TABLES = VORANTIS_TEST_DATA_DIR "/syzygy";

class SyzygyTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(TABLES / "KQvK.rtbw")) GTEST_SKIP() << "no Syzygy test tables at " << TABLES;
    initializeEngineForTests();
    setProtocolMode(true);
  }
  void TearDown() override {
    initialiseSyzygy("");
    setSyzygyLimits(SYZYGY_MOST_MEN, true);
  }
  static void loadTables() {
    ASSERT_GT(initialiseSyzygy(TABLES.c_str()), 0);
    ASSERT_TRUE(syzygyAvailable);
  }
};

int wdlOf(const char* fen) { return probeSyzygyWdl(contextFromFen(fen)->position); }

std::vector<std::string> words(const char* text) {
  std::istringstream in(text);
  std::vector<std::string> result;
  for (std::string word; in >> word;) result.push_back(word);
  return result;
}

// A directory (made if need be) holding links to the named files of the test tables.
std::string linkTables(const std::filesystem::path& directory, const char* names) {
  std::filesystem::create_directories(directory);
  for (const std::string& name : words(names)) std::filesystem::create_symlink(TABLES / name, directory / name);
  return directory.string();
}

bool contains(const std::vector<std::string>& list, const std::string& word) {
  return std::find(list.begin(), list.end(), word) != list.end();
}

struct WdlCase {
  const char* fen;
  int expected;
};

const WdlCase WDL_CASES[] = {
    {"4k3/8/8/8/3Q4/8/8/4K3 w - - 0 1", SYZYGY_WIN},
    {"4k3/8/8/8/3Q4/8/8/4K3 b - - 0 1", SYZYGY_LOSS},
    {"4K3/8/8/8/3q4/8/8/4k3 b - - 0 1", SYZYGY_WIN},  // the same with colours exchanged
    {"4K3/8/8/8/3q4/8/8/4k3 w - - 0 1", SYZYGY_LOSS},
    {"7k/8/6K1/8/8/8/8/R7 w - - 0 1", SYZYGY_WIN},
    {"R6k/8/6K1/8/8/8/8/8 b - - 0 1", SYZYGY_LOSS},  // mated
    {"7k/5K2/6Q1/8/8/8/8/8 b - - 0 1", SYZYGY_DRAW},  // stalemated
    {"4k3/8/8/8/8/8/8/2B1K3 w - - 0 1", SYZYGY_DRAW},
    {"4k3/8/8/8/8/8/8/1NN1K3 w - - 0 1", SYZYGY_DRAW},
    {"4k3/8/8/3b4/8/8/8/R3K3 w - - 0 1", SYZYGY_DRAW},
    {"4k3/8/8/3b4/8/8/8/R3K3 b - - 0 1", SYZYGY_DRAW},
    {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", SYZYGY_DRAW},
    // King and pawn: the king in front wins with either side to move, the
    // opposition draws; mirrored and with colours exchanged the same.
    {"4k3/8/4K3/4P3/8/8/8/8 w - - 0 1", SYZYGY_WIN},
    {"4k3/8/4K3/4P3/8/8/8/8 b - - 0 1", SYZYGY_LOSS},
    {"8/4k3/8/4K3/4P3/8/8/8 w - - 0 1", SYZYGY_DRAW},
    {"8/4k3/8/4K3/4P3/8/8/8 b - - 0 1", SYZYGY_LOSS},
    {"8/8/8/8/4p3/4k3/8/4K3 b - - 0 1", SYZYGY_WIN},
    {"8/8/8/4p3/4k3/8/4K3/8 b - - 0 1", SYZYGY_DRAW},
    // A rook's pawn: the defender in the corner holds, a distant one does not.
    {"k7/8/8/8/8/8/P7/7K w - - 0 1", SYZYGY_DRAW},
    {"7k/8/8/8/8/8/P7/K7 w - - 0 1", SYZYGY_WIN},
    // bxa3 en passant leaves Black the only pawn and its king near; without the
    // capture White's king stops the b-pawn while the a-pawn runs.
    {"8/8/8/8/Pp6/8/8/4K1k1 b - a3 0 1", SYZYGY_WIN},
    {"8/8/8/8/Pp6/8/8/4K1k1 b - - 0 1", SYZYGY_LOSS},
};

TEST_F(SyzygyTest, ProbesKnownPositionsForTheSideToMove) {
  loadTables();
  EXPECT_EQ(syzygyLargestMen, 4);
  for (const WdlCase& c : WDL_CASES) EXPECT_EQ(wdlOf(c.fen), c.expected) << c.fen;
}

TEST_F(SyzygyTest, PositionsTheTablesCannotAnswerHaveNoResult) {
  loadTables();
  const char* const fens[] = {
      "4k3/8/8/8/8/8/8/R3K3 w Q - 0 1",     // a castling right
      "r3k3/8/8/8/8/8/8/4K3 w q - 0 1",     // one of Black's
      "4k3/8/8/8/3Q4/8/8/4K3 w - - 1 1",    // the clock already runs
      "4k3/8/8/8/3R4/8/8/RQ2K3 w - - 0 1",  // five men
      "8/8/8/8/8/1k6/P7/1K6 w - - 0 1",     // the side not to move is in check
  };
  for (const char* fen : fens) EXPECT_EQ(wdlOf(fen), SYZYGY_NO_RESULT) << fen;
}

TEST_F(SyzygyTest, MaterialWithoutItsTableHasNoResult) {
  ScopedTempDirectory directory;
  ASSERT_EQ(initialiseSyzygy(linkTables(directory.path(), "KQvK.rtbw").c_str()), 1);
  EXPECT_EQ(syzygyLargestMen, 3);
  EXPECT_EQ(wdlOf("4k3/8/8/8/3Q4/8/8/4K3 w - - 0 1"), SYZYGY_WIN);
  EXPECT_EQ(wdlOf("4k3/8/8/8/3R4/8/8/4K3 w - - 0 1"), SYZYGY_NO_RESULT);
}

// The count is of the files the library reads: a table's win/draw/loss file, and
// its distance-to-zero file where that is found as well.
TEST_F(SyzygyTest, CountsTheTableFilesTheLibraryReads) {
  struct Case {
    const char* first;   // links in one directory
    const char* second;  // and in another
    int expected;
  };
  const Case cases[] = {
      {"KQvK.rtbw KQvK.rtbz KRvK.rtbw", "", 3},
      {"KQvK.rtbw", "KQvK.rtbz KRvK.rtbz", 2},   // a distance file may lie in another directory
      {"KQvK.rtbw KRvK.rtbw", "KQvK.rtbw", 2},   // the second KQvK is not read
      {"KQvK.rtbz", "", SYZYGY_NONE_FOUND},      // no table without its win/draw/loss file
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.first) + " | " + c.second);
    ScopedTempDirectory directory;
    const std::string list = linkTables("one", c.first) + ";" + linkTables("two", c.second);
    EXPECT_EQ(initialiseSyzygy(list.c_str()), c.expected);
    EXPECT_EQ(syzygyAvailable, c.expected > 0);
  }
  // Files the library does not read as tables: a name that is no material, and
  // one cut short.
  ScopedTempDirectory directory;
  linkTables(".", "KQvK.rtbw");
  std::filesystem::copy_file(TABLES / "KRvK.rtbw", "KvKQ.rtbw");
  std::filesystem::copy_file(TABLES / "KRvK.rtbw", "KRvK.rtbz");
  std::filesystem::resize_file("KRvK.rtbz", 100);
  std::filesystem::create_symlink(TABLES / "KRvK.rtbw", "KRvK.rtbw");
  std::ofstream("notes.rtbw") << std::string(80, 'x');
  testing::internal::CaptureStdout();  // the library's own word on the short file
  EXPECT_EQ(initialiseSyzygy("."), 2);
  testing::internal::GetCapturedStdout();
}

// A load that finds nothing leaves probing off, whatever the library did with
// the list: it takes the whole list "<empty>" for no tables, drops the tables it
// had and keeps its old count of men, and a probe then would end the process.
TEST_F(SyzygyTest, ALoadThatFindsNothingLeavesProbingOff) {
  ScopedTempDirectory directory;
  std::filesystem::create_directory("none");
  const std::string withoutTables = directory.path().string() + "/none;/nonexistent-syzygy";
  for (const std::string& directories :
       {std::string("<empty>"), withoutTables, linkTables("distances", "KQvK.rtbz")}) {
    SCOPED_TRACE(directories);
    loadTables();
    ASSERT_EQ(wdlOf("4k3/8/8/8/3Q4/8/8/4K3 w - - 0 1"), SYZYGY_WIN);  // the table is open
    std::filesystem::remove(LOG_FILE_NAME);
    testing::internal::CaptureStdout();
    EXPECT_EQ(initialiseSyzygy(directories.c_str()), SYZYGY_NONE_FOUND);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(readFile(LOG_FILE_NAME), "### No Syzygy tablebases found in " + directories + " ###\n");
    EXPECT_FALSE(syzygyAvailable);
    EXPECT_EQ(syzygyLargestMen, 0);
    EXPECT_EQ(wdlOf("4k3/8/8/8/3Q4/8/8/4K3 w - - 0 1"), SYZYGY_NO_RESULT);
    auto context = contextFromFen("4k3/8/8/8/3Q4/8/8/4K3 w - - 0 1");
    MoveList list;
    getLegalMoves(*context, list);
    int verdict = 99;
    EXPECT_EQ(syzygyRootMoves(context->position, list, verdict), 0);
  }
}

TEST_F(SyzygyTest, AnEmptyListTurnsProbingOffSilently) {
  ScopedTempDirectory directory;
  for (const char* list : {"", " ", " ; , "}) {
    loadTables();
    EXPECT_EQ(initialiseSyzygy(list), 0) << '"' << list << '"';
    EXPECT_FALSE(syzygyAvailable);
    EXPECT_EQ(syzygyLargestMen, 0);
    EXPECT_EQ(wdlOf("4k3/8/8/8/3Q4/8/8/4K3 w - - 0 1"), SYZYGY_NO_RESULT);
  }
  EXPECT_EQ(readFile(LOG_FILE_NAME), "");
}

// The king and pawn table is probed only with those of the pieces a pawn
// becomes, here from the other directories.
TEST_F(SyzygyTest, ListsSplitAtCommasAndSemicolonsAndKeepBlanksInsideNames) {
  ScopedTempDirectory directory;
  const std::string queens = linkTables(directory.path() / "queen tables", "KQvK.rtbw");
  const std::string rooks = linkTables(directory.path() / "rooks", "KRvK.rtbw");
  const std::string pawns = linkTables(directory.path() / "pawns", "KPvK.rtbw KBvK.rtbw KNvK.rtbw");
  std::string list = " ";
  list += queens + " ,\t" + rooks + ";;" + pawns + " ";
  ASSERT_EQ(initialiseSyzygy(list.c_str()), 5);
  EXPECT_EQ(wdlOf("4k3/8/8/8/3Q4/8/8/4K3 w - - 0 1"), SYZYGY_WIN);
  EXPECT_EQ(wdlOf("4k3/8/8/8/3R4/8/8/4K3 b - - 0 1"), SYZYGY_LOSS);
  EXPECT_EQ(wdlOf("8/4k3/8/4K3/4P3/8/8/8 w - - 0 1"), SYZYGY_DRAW);
  EXPECT_EQ(readFile(LOG_FILE_NAME), "");
}

TEST_F(SyzygyTest, ReloadingReplacesTheTables) {
  ScopedTempDirectory directory;
  linkTables("rooks", "KRvK.rtbw");
  loadTables();
  EXPECT_EQ(wdlOf("4k3/8/8/8/3Q4/8/8/4K3 w - - 0 1"), SYZYGY_WIN);
  ASSERT_EQ(initialiseSyzygy("rooks"), 1);
  EXPECT_EQ(wdlOf("4k3/8/8/8/3Q4/8/8/4K3 w - - 0 1"), SYZYGY_NO_RESULT);
  EXPECT_EQ(wdlOf("4k3/8/8/8/3R4/8/8/4K3 w - - 0 1"), SYZYGY_WIN);
  loadTables();
  EXPECT_EQ(wdlOf("4k3/8/8/8/3Q4/8/8/4K3 w - - 0 1"), SYZYGY_WIN);
}

TEST_F(SyzygyTest, ConcurrentProbesStayExact) {
  loadTables();  // fresh: the threads' first probes open the tables
  std::vector<Position> positions;
  for (const WdlCase& c : WDL_CASES) positions.push_back(contextFromFen(c.fen)->position);
  std::vector<int> wrong(4, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 2000; ++i) {
        const std::size_t which = (i + 5 * t) % positions.size();
        if (probeSyzygyWdl(positions[which]) != WDL_CASES[which].expected) ++wrong[t];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < 4; ++t) EXPECT_EQ(wrong[t], 0) << "thread " << t;
}

struct RootCase {
  const char* fen;
  int verdict;
  const char* kept;     // space-separated coordinate moves; nullptr: every legal move
  const char* removed;  // with kept nullptr: the moves not kept
};

// A win keeps the moves that reach the next capture, pawn move or mate soonest
// (a capture or pawn move that wins is such a move itself).
const RootCase ROOT_CASES[] = {
    {"4k3/8/8/8/3Q4/8/8/4K3 w - - 0 1", SYZYGY_WIN, "d4g7 d4a7", nullptr},          // mate in 13 plies
    {"7k/5K2/8/8/8/8/8/6Q1 w - - 0 1", SYZYGY_WIN, "g1g7 g1g8 g1h2 g1h1", nullptr},  // the mates
    {"4k3/8/8/8/3R4/8/8/4K3 w - - 0 1", SYZYGY_WIN, "e1d2 e1e2 e1f2", nullptr},
    {"8/8/8/8/Pp6/8/8/4K1k1 b - a3 0 1", SYZYGY_WIN, "b4a3", nullptr},
    {"7k/8/8/8/8/8/P7/K7 w - - 0 1", SYZYGY_WIN, "a2a3 a2a4", nullptr},
    {"8/4P3/8/8/8/8/k7/4K3 w - - 0 1", SYZYGY_WIN, "e7e8q e7e8r", nullptr},
    {"4k3/8/8/4K3/4P3/8/8/8 b - - 0 1", SYZYGY_DRAW, nullptr, "e8d8 e8f8 e8d7 e8f7"},  // only the opposition holds
    {"4k3/8/8/8/8/8/8/1NN1K3 w - - 0 1", SYZYGY_DRAW, nullptr, ""},
    {"4k3/8/8/8/8/8/8/2B1K3 w - - 0 1", SYZYGY_DRAW, nullptr, ""},
    // The bishop must not step onto the rook's file, nor the king onto its own
    // (Rd1 pins the bishop).
    {"4k3/8/8/3b4/8/8/8/R3K3 b - - 0 1", SYZYGY_DRAW, nullptr, "d5a8 d5a2 e8d8"},
    {"8/4k3/8/4K3/4P3/8/8/8 b - - 0 1", SYZYGY_LOSS, nullptr, ""},  // every move loses: all stay
};

// Without the distance-to-zero files a win keeps every winning move, or only its
// winning captures and pawn moves where it has any; draws and losses keep what
// they keep with them.
const RootCase WIN_DRAW_LOSS_ROOT_CASES[] = {
    {"4k3/8/8/8/3Q4/8/8/4K3 w - - 0 1", SYZYGY_WIN, nullptr, "d4d7 d4d8"},  // the queen hangs
    {"8/8/8/8/Pp6/8/8/4K1k1 b - a3 0 1", SYZYGY_WIN, "b4a3", nullptr},
    {"7k/8/8/8/8/8/P7/K7 w - - 0 1", SYZYGY_WIN, "a2a3 a2a4", nullptr},
    {"8/4P3/8/8/8/8/k7/4K3 w - - 0 1", SYZYGY_WIN, "e7e8q e7e8r", nullptr},
    {"4k3/8/8/4K3/4P3/8/8/8 b - - 0 1", SYZYGY_DRAW, nullptr, "e8d8 e8f8 e8d7 e8f7"},
    {"4k3/8/8/3b4/8/8/8/R3K3 b - - 0 1", SYZYGY_DRAW, nullptr, "d5a8 d5a2 e8d8"},
    {"8/4k3/8/4K3/4P3/8/8/8 b - - 0 1", SYZYGY_LOSS, nullptr, ""},
};

// The root moves in the engine's order with their ordering values.
std::vector<Move> rootMovesOf(SearchContext& context) {
  MoveList list;
  getLegalMoves(context, list);
  return std::vector<Move>(list.moves, list.moves + list.numberOfMoves);
}

// Filters the case's root and checks the moves kept, in the engine's order, and
// that each keeps the verdict by the search's own probe one ply on.
void expectRootMoves(const RootCase& c) {
  SCOPED_TRACE(c.fen);
  auto context = contextFromFen(c.fen);
  const std::vector<Move> all = rootMovesOf(*context);
  const std::vector<std::string> listed = words(c.kept != nullptr ? c.kept : c.removed);
  std::vector<Move> expected;
  for (Move move : all) {
    if (contains(listed, formatMove(move)) == (c.kept != nullptr)) expected.push_back(move);
  }
  ASSERT_EQ(c.kept != nullptr ? expected.size() : all.size() - expected.size(), listed.size())
      << "a listed move is not legal";

  MoveList list;
  getLegalMoves(*context, list);
  int verdict = 99;
  ASSERT_EQ(syzygyRootMoves(context->position, list, verdict), 1);
  EXPECT_EQ(verdict, c.verdict);
  EXPECT_EQ(std::vector<Move>(list.moves, list.moves + list.numberOfMoves), expected);

  // With the clock at 0 the root agrees with the search's probe one ply on; a move
  // left out of a win may be a slower win.
  for (Move move : all) {
    makeMove(*context, move);
    Position after = context->position;
    unmakeMove(*context);
    after.halfMoveClock = 0;
    const bool kept = std::find(expected.begin(), expected.end(), move) != expected.end();
    if (kept) {
      EXPECT_EQ(probeSyzygyWdl(after), -c.verdict) << formatMove(move);
    } else if (c.verdict != SYZYGY_WIN) {
      EXPECT_GT(probeSyzygyWdl(after), -c.verdict) << formatMove(move);
    }
  }
}

TEST_F(SyzygyTest, RootKeepsExactlyTheMovesThatHoldTheResultInTheirOrder) {
  loadTables();
  for (const RootCase& c : ROOT_CASES) expectRootMoves(c);
}

TEST_F(SyzygyTest, WinDrawLossFilesAloneDecideTheRoot) {
  ScopedTempDirectory directory;
  std::string names;
  for (const auto& entry : std::filesystem::directory_iterator(TABLES)) {
    if (entry.path().extension() == ".rtbw") names += entry.path().filename().string() + " ";
  }
  ASSERT_GT(initialiseSyzygy(linkTables("wdl", names.c_str()).c_str()), 0);
  for (const RootCase& c : WIN_DRAW_LOSS_ROOT_CASES) expectRootMoves(c);
}

struct ClockCase {
  const char* fen;
  int verdict;
  const char* kept;  // nullptr: every legal move
};

// Mate with the queen takes 13 plies here (Qa7 or Qg7 first): from a clock of 88
// the fifty-move rule draws whatever White does, at 86 and 87 only those two
// moves still win. With a pawn, only its moves reset the clock in time. A mate
// on the move that completes the fifty moves still counts.
const ClockCase CLOCK_CASES[] = {
    {"4k3/8/8/8/3Q4/8/8/4K3 w - - 86 1", SYZYGY_WIN, "d4g7 d4a7"},
    {"4k3/8/8/8/3Q4/8/8/4K3 w - - 87 1", SYZYGY_WIN, "d4g7 d4a7"},
    {"4k3/8/8/8/3Q4/8/8/4K3 w - - 88 1", SYZYGY_DRAW, nullptr},
    {"4k3/8/8/8/3Q4/8/8/4K3 w - - 99 1", SYZYGY_DRAW, nullptr},
    {"7k/8/8/8/8/8/P7/K7 w - - 98 1", SYZYGY_WIN, "a2a4 a2a3"},
    {"7k/8/6K1/8/8/8/8/R7 b - - 98 1", SYZYGY_LOSS, nullptr},  // Kg8 Ra8# comes in time
    {"7k/8/6K1/8/8/8/8/R7 b - - 99 1", SYZYGY_DRAW, nullptr},  // Kg8 completes the fifty moves
};

TEST_F(SyzygyTest, RootCountsTheHalfMoveClockAgainstTheFiftyMoveRule) {
  loadTables();
  for (const ClockCase& c : CLOCK_CASES) {
    SCOPED_TRACE(c.fen);
    auto context = contextFromFen(c.fen);
    MoveList list;
    getLegalMoves(*context, list);
    std::vector<std::string> expected;
    for (int i = 0; i < list.numberOfMoves; ++i) {
      const std::string move = formatMove(list.moves[i]);
      if (c.kept == nullptr || contains(words(c.kept), move)) expected.push_back(move);
    }
    int verdict = 99;
    ASSERT_EQ(syzygyRootMoves(context->position, list, verdict), 1);
    EXPECT_EQ(verdict, c.verdict);
    std::vector<std::string> kept;
    for (int i = 0; i < list.numberOfMoves; ++i) kept.push_back(formatMove(list.moves[i]));
    EXPECT_EQ(kept, expected);
  }
}

// "SyzygyProbeLimit" keeps larger positions from the tables, 0 all of them;
// without "Syzygy50MoveRule" a win the clock spoils is a win again.
TEST_F(SyzygyTest, TheProbeLimitAndTheFiftyMoveRuleOptionsApply) {
  loadTables();
  const char* threeMen = "8/8/8/8/8/2k5/8/KQ6 w - - 0 1";
  const char* fourMen = "8/8/8/8/3k4/8/8/KBN5 w - - 0 1";
  setSyzygyLimits(3, true);
  EXPECT_EQ(SYZYGY_WIN, wdlOf(threeMen));
  EXPECT_EQ(SYZYGY_NO_RESULT, wdlOf(fourMen));
  setSyzygyLimits(0, true);
  EXPECT_FALSE(syzygyAvailable);
  EXPECT_EQ(SYZYGY_NO_RESULT, wdlOf(threeMen));
  setSyzygyLimits(SYZYGY_MOST_MEN, true);
  EXPECT_EQ(SYZYGY_WIN, wdlOf(fourMen));

  // Knight and bishop need 58 plies to the mate here; with 60 on the clock the
  // rule spoils the win.
  const char* spoiled = "8/6k1/6B1/8/8/8/5N2/1K6 w - - 60 100";
  for (bool rule : {true, false}) {
    setSyzygyLimits(SYZYGY_MOST_MEN, rule);
    auto context = contextFromFen(spoiled);
    MoveList list;
    getLegalMoves(*context, list);
    int verdict = 99;
    ASSERT_EQ(1, syzygyRootMoves(context->position, list, verdict));
    EXPECT_EQ(rule ? SYZYGY_DRAW : SYZYGY_WIN, verdict) << rule;
  }
}

TEST_F(SyzygyTest, RootTheTablesCannotAnswerIsLeftAlone) {
  loadTables();
  const char* const fens[] = {
      "4k3/8/8/8/8/8/8/R3K3 w Q - 0 1",
      "4k3/8/8/8/3R4/8/8/RQ2K3 w - - 0 1",
      "7k/5K2/6Q1/8/8/8/8/8 b - - 0 1",  // stalemate: no root moves
  };
  for (const char* fen : fens) {
    SCOPED_TRACE(fen);
    auto context = contextFromFen(fen);
    const std::vector<Move> all = rootMovesOf(*context);
    MoveList list;
    getLegalMoves(*context, list);
    int verdict = 99;
    EXPECT_EQ(syzygyRootMoves(context->position, list, verdict), 0);
    EXPECT_EQ(verdict, 99);
    EXPECT_EQ(std::vector<Move>(list.moves, list.moves + list.numberOfMoves), all);
  }
  ASSERT_EQ(initialiseSyzygy(""), 0);
  auto context = contextFromFen("4k3/8/8/8/3Q4/8/8/4K3 w - - 0 1");
  MoveList list;
  getLegalMoves(*context, list);
  int verdict = 99;
  EXPECT_EQ(syzygyRootMoves(context->position, list, verdict), 0);
  EXPECT_EQ(list.numberOfMoves, 32);
}

// A table is probed only while the tables of everything its captures and
// promotions lead to are there too: its wins would outscore the search's own
// view of the ending after the conversion, which would then never be played.
TEST_F(SyzygyTest, TablesWhoseConversionsLeadOutOfTheTablesAreNotProbed) {
  struct Case {
    const char* tables;
    const char* fen;
    bool probed;
  };
  const char* const queenAgainstPawn = "8/8/8/3k4/3p4/8/8/1Q2K3 w - - 0 1";  // no capture on the board
  const char* const pawn = "4k3/8/4K3/4P3/8/8/8/8 w - - 0 1";
  const Case cases[] = {
      {"KQvK.rtbw", "4k3/8/8/8/3Q4/8/8/4K3 w - - 0 1", true},
      {"KQvKP.rtbw KQvKQ.rtbw KQvKR.rtbw KQvKB.rtbw KQvKN.rtbw", queenAgainstPawn, false},  // Qxd4 leaves KQvK
      {"KQvKP.rtbw KQvKQ.rtbw KQvKR.rtbw KQvKB.rtbw KQvKN.rtbw KQvK.rtbw KPvK.rtbw KRvK.rtbw KBvK.rtbw "
       "KNvK.rtbw",
       queenAgainstPawn, true},
      {"KPvK.rtbw KPvK.rtbz KQvK.rtbw KRvK.rtbw", pawn, false},  // a bishop or a knight may be promoted to
      {"KPvK.rtbw KPvK.rtbz KQvK.rtbw KRvK.rtbw KBvK.rtbw KNvK.rtbw", pawn, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tables);
    ScopedTempDirectory directory;
    ASSERT_GT(initialiseSyzygy(linkTables("tables", c.tables).c_str()), 0);
    EXPECT_EQ(wdlOf(c.fen) != SYZYGY_NO_RESULT, c.probed);
    auto context = contextFromFen(c.fen);
    MoveList list;
    getLegalMoves(*context, list);
    int verdict = 99;
    EXPECT_EQ(syzygyRootMoves(context->position, list, verdict), c.probed ? 1 : 0);
  }
}

// The library is loaded when the first list is set; where it cannot be loaded,
// or lacks what the engine calls, probing stays off.
TEST_F(SyzygyTest, WithoutTheLibraryProbingStaysOff) {
  for (const char* library : {"libfathom-missing.so.1", "libm.so.6"}) {
    SCOPED_TRACE(library);
    ScopedTempDirectory directory;
    loadTables();
    EXPECT_EQ(initialiseSyzygy(TABLES.c_str(), library), SYZYGY_NO_LIBRARY);
    EXPECT_FALSE(syzygyAvailable);
    EXPECT_EQ(wdlOf("4k3/8/8/8/3Q4/8/8/4K3 w - - 0 1"), SYZYGY_NO_RESULT);
    const std::string logged = std::string("### The Syzygy library ") + library + " could not be loaded: ";
    EXPECT_EQ(readFile(LOG_FILE_NAME).rfind(logged, 0), 0u);
    loadTables();
    EXPECT_EQ(wdlOf("4k3/8/8/8/3Q4/8/8/4K3 w - - 0 1"), SYZYGY_WIN);
  }
}

TEST(SyzygyScore, WinsLieBetweenEvaluationsAndMatesAndNearerOnesScoreHigher) {
  struct Case {
    int wdl, ply, expected;
  };
  const Case cases[] = {
      {SYZYGY_WIN, 0, 29000}, {SYZYGY_WIN, 5, 28995}, {SYZYGY_WIN, 65, 28935},
      {SYZYGY_LOSS, 0, -29000}, {SYZYGY_LOSS, 4, -28996}, {SYZYGY_DRAW, 7, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(syzygyScore(c.wdl, c.ply), c.expected) << c.wdl << " at ply " << c.ply;
  for (int ply = 0; ply < MAX_PLY_RECORDS; ++ply) {
    EXPECT_GT(syzygyScore(SYZYGY_WIN, ply), 20000);
    EXPECT_LT(syzygyScore(SYZYGY_WIN, ply), MATE_THRESHOLD);
    EXPECT_GT(syzygyScore(SYZYGY_WIN, ply), syzygyScore(SYZYGY_WIN, ply + 1));
    EXPECT_EQ(syzygyScore(SYZYGY_LOSS, ply), -syzygyScore(SYZYGY_WIN, ply));
  }
}

}  // namespace
