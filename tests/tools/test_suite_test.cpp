// The batch modes driven through the real executable.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine_process.h"
#include "test_support.h"

namespace {

// Builds one PGN game whose trailing blank line lets several games be joined with + into one file.
// An empty fen leaves out both the SetUp and FEN tags, which gives a game without a test position.
// Black is fixed as "b", so the game named "first" shows up in the output as "first-b".
std::string testGame(const std::string& white, const std::string& fen, const std::string& moves) {
  std::string tags = "[Event \"t\"]\n[White \"" + white + "\"]\n[Black \"b\"]\n[Result \"*\"]\n";
  if (!fen.empty()) tags += "[SetUp \"1\"]\n[FEN \"" + fen + "\"]\n";
  return tags + "\n" + moves + "\n\n";
}

// Runs the engine in a fresh directory holding the files; its console output.
std::string runBatch(const std::vector<std::string>& arguments,
                     const std::vector<std::pair<std::string, std::string>>& files, int& status,
                     std::string* log = nullptr) {
  EngineProcess engine(arguments, files);
  // The newline is put back after each line, so the tests can search for text bounded by "\n" on
  // both sides. The 60 seconds are given to each read, not to the whole run.
  std::string output, line;
  while (engine.readLine(line, std::chrono::seconds(60))) output += line + "\n";
  status = engine.waitForExit(std::chrono::seconds(60));
  // Taken only after waitForExit, when the engine has had its chance to finish writing the log.
  if (log != nullptr) *log = engine.logText();
  return output;
}

// The key is 1. Qg6, threatening Qh7 mate. After 1... fxg6 2. Nxg6 is mate, because the knight on
// f6 covers g8 and h7.
const std::string MATE_IN_TWO = "2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - 0 1";
// Either rook mates on the back rank, by Ra8 or Re8, since Black's own pawns block the king's way
// out.
const std::string TWO_MATES_IN_ONE = "6k1/5ppp/8/8/8/8/5PPP/R3R1K1 w - - 0 1";

TEST(TestSuiteRunner, SummaryCountsSolvedPositionsAndListsTheOthers) {
  // The first two games share a position and differ only in the stated solution, so finding Qg6
  // solves one and fails the other. The third gives its second solution as a variation, and
  // finding either move is enough, which makes 2 of 3.
  const std::string suite = testGame("first", MATE_IN_TWO, "1. Qg6 *") +
                            testGame("second", MATE_IN_TWO, "1. Qh4 *") +   // not the solution
                            testGame("third", TWO_MATES_IN_ONE, "1. Ra8+ (1. Re8+) *");
  int status = 0;
  std::string log;
  const std::string output = runBatch({"-t", "suite.pgn"}, {{"suite.pgn", suite}}, status, &log);
  EXPECT_EQ(0, status);
  EXPECT_NE(std::string::npos, output.find("\nProcessing file '"));
  EXPECT_NE(std::string::npos, output.find("suite.pgn' [3 game(s)]\n"));
  // Game number, number of games in the file, then the White and Black names.
  EXPECT_NE(std::string::npos, output.find("\n1 (3): first-b\n"));
  EXPECT_NE(std::string::npos, output.find("': 2/3 solved, "));
  // Each listed number is followed by a blank, hence the space before the newline.
  EXPECT_NE(std::string::npos, output.find("\nNot solved: 2 \n"));
  EXPECT_NE(std::string::npos, output.find(" nodes in "));
  EXPECT_NE(std::string::npos, output.find("1. Qg6"));  // progress lines in SAN
  EXPECT_NE(std::string::npos, output.find("Main thread terminated.\n"));
  // Log messages reach the log too; the closing diagnostic does not.
  EXPECT_NE(std::string::npos, log.find("': 2/3 solved, "));
  EXPECT_EQ(std::string::npos, log.find("Main thread terminated."));
}

TEST(TestSuiteRunner, MateProblemsNeedExactlyTheirKeyMoves) {
  // Only the "[#n]" in the White name sets these games apart as mate problems. The second game
  // names Ra8 but not Re8, which mates as well, so it counts as unsolved although its one move is
  // correct. The other two give 2/3.
  const std::string suite = testGame("both keys [#1]", TWO_MATES_IN_ONE, "1. Ra8+ (1. Re8+) *") +
                            testGame("one key of two [#1]", TWO_MATES_IN_ONE, "1. Ra8+ *") +
                            testGame("mate in two [#2]", MATE_IN_TWO, "1. Qg6 *");
  int status = 0;
  const std::string output = runBatch({"-t", "suite.pgn"}, {{"suite.pgn", suite}}, status);
  EXPECT_EQ(0, status);
  EXPECT_NE(std::string::npos, output.find("': 2/3 solved, "));
  EXPECT_NE(std::string::npos, output.find("\nNot solved: \n"));  // mate problems are not listed
}

TEST(TestSuiteRunner, IncompleteGamesAreSkippedAndEvaluationModeSolvesNothing) {
  // Three games that cannot be tested, followed by one that can. The third has a FEN but neither
  // kings nor a move, and the test pins no message for it, only its place among the unsolved
  // numbers.
  const std::string suite = testGame("no fen", "", "1. e4 *") + testGame("no solution", MATE_IN_TWO, "*") +
                            testGame("no kings", "8/8/8/8/8/8/8/8 w - - 0 1", "*") +
                            testGame("fine", MATE_IN_TWO, "1. Qg6 *");
  int status = 0;
  std::string output = runBatch({"-t", "suite.pgn"}, {{"suite.pgn", suite}}, status);
  EXPECT_EQ(0, status);
  EXPECT_NE(std::string::npos, output.find("### Test position 1 has no FEN tag; skipped. ###"));
  EXPECT_NE(std::string::npos, output.find("### Test position 2 has no solution move; skipped. ###"));
  // Skipped games still count in the total, so one solved game out of four gives 1/4.
  EXPECT_NE(std::string::npos, output.find("': 1/4 solved, "));
  EXPECT_NE(std::string::npos, output.find("\nNot solved: 1 2 3 \n"));

  // With -d no search runs: the node count is 0, the line ends without a time, and the unsolved
  // position is not listed by number.
  output = runBatch({"-d", "-t", "suite.pgn"}, {{"suite.pgn", testGame("fine", MATE_IN_TWO, "1. Qg6 *")}}, status);
  EXPECT_EQ(0, status);
  EXPECT_NE(std::string::npos, output.find("': 0/1 solved, 0 nodes\n"));
  EXPECT_NE(std::string::npos, output.find("\nNot solved: \n"));
}

// Both kings stand, so its moves can be read, but Black is in check with White to move.
const std::string BLACK_IN_CHECK_WHITE_TO_MOVE = "4k3/8/8/8/8/8/8/4R1K1 w - - 0 1";

// The rook on e1 attacks the king on e8 while White is to move, so White could capture the king.
// The game reads without trouble and it is the search that turns it down; game 2 must still be
// solved afterwards.
TEST(TestSuiteRunner, APositionTheSearchRefusesIsListedAsNotSolvedAndTheRunGoesOn) {
  const std::string suite =
      testGame("refused", BLACK_IN_CHECK_WHITE_TO_MOVE, "1. Kf2 *") + testGame("fine", MATE_IN_TWO, "1. Qg6 *");
  int status = 0;
  const std::string output = runBatch({"-t", "suite.pgn"}, {{"suite.pgn", suite}}, status);
  EXPECT_EQ(0, status);
  EXPECT_NE(std::string::npos, output.find("### Illegal position: " + BLACK_IN_CHECK_WHITE_TO_MOVE + " ###\n"));
  EXPECT_NE(std::string::npos, output.find("\n2 (2): fine-b\n"));
  EXPECT_NE(std::string::npos, output.find("': 1/2 solved, "));
  EXPECT_NE(std::string::npos, output.find("\nNot solved: 1 \n"));
}

TEST(TestSuiteRunner, UnreadableFilesAndFailingSelfTestsEndWithStatusMinusOne) {
  int status = 0;
  std::string output = runBatch({"-t", "missing.pgn"}, {}, status);
  // An exit status of -1 arrives as 255, because only its low eight bits are kept.
  EXPECT_EQ(255, status);
  EXPECT_EQ(std::string::npos, output.find("Main thread terminated."));

  // Without its suite file the self-test fails after the other modules.
  output = runBatch({"-m", "-t", "suite.pgn"}, {{"suite.pgn", testGame("fine", MATE_IN_TWO, "1. Qg6 *")}}, status);
  EXPECT_EQ(255, status);
  // Shows that the run got as far as the modules before the failing one, rather than stopping at
  // the start.
  EXPECT_NE(std::string::npos, output.find("Module Tablebase tested successfully.\n"));
  EXPECT_EQ(std::string::npos, output.find("Module Test tested successfully."));
  EXPECT_NE(std::string::npos, output.find("\n##### Moduletest failed! #####\n"));
  EXPECT_EQ(std::string::npos, output.find("suite.pgn' [1 game(s)]"));  // the suite never ran
}

TEST(TestSuiteRunner, SelfTestsPassWithTheShippedFiles) {
  // The self-test files are read from the source tree and handed over under their bare names, so
  // the engine finds them in its own fresh directory.
  const std::string root = VORANTIS_SOURCE_DIR;
  int status = 0;
  const std::string output = runBatch({"-m"},
                                      {{"moduletest.pgn", readFile(root + "/moduletest.pgn")},
                                       {"moduletest-games.pgn", readFile(root + "/moduletest-games.pgn")}},
                                      status);
  EXPECT_EQ(0, status);
  for (const char* module : {"Io", "Tools", "Coordination", "Bitboard", "Position", "Fen", "Movegeneration", "Hash",
                             "Matesearch", "Search", "Pgn", "Evaluation", "Xboard", "Tablebase", "Test"}) {
    // The module name is added to the failure message, as the loop would otherwise not tell which
    // one is missing.
    EXPECT_NE(std::string::npos, output.find(std::string("Module ") + module + " tested successfully.\n")) << module;
  }
  EXPECT_NE(std::string::npos, output.find("': 3/3 solved, "));
  EXPECT_NE(std::string::npos, output.find("\nModuletest finished successfully.\nMain thread terminated.\n"));
}

TEST(TestSuiteRunner, BookIsBuiltOnlyInBatchMode) {
  const std::vector<std::pair<std::string, std::string>> files = {
      {"games.pgn", "[White \"a\"]\n[Black \"b\"]\n[Result \"1-0\"]\n\n1. e4 e5 2. Nf3 1-0\n"},
      {"suite.pgn", testGame("fine", MATE_IN_TWO, "1. Qg6 *")}};
  {
    // Without -t the engine stays in protocol mode. Waiting for readyok ensures it has started and
    // is answering before the book file is looked for.
    EngineProcess protocol({"-b", "games.pgn"}, files);
    protocol.send("isready");
    EXPECT_FALSE(protocol.readUntil("readyok").empty());
    EXPECT_FALSE(std::filesystem::exists(protocol.directory() / "vorantis_book_moves.bin"));
  }
  EngineProcess batch({"-t", "suite.pgn", "-b", "games.pgn"}, files);
  // The file sizes are final only once the process has ended, so the exit is awaited first.
  EXPECT_EQ(0, batch.waitForExit(std::chrono::seconds(60)));
  // Three positions, each alone in its bucket, and one move record for each.
  EXPECT_EQ(10007u * 16, std::filesystem::file_size(batch.directory() / "vorantis_book_positions.bin"));
  // The half-moves e4, e5 and Nf3 give 3 * 16 = 48 bytes.
  EXPECT_EQ(16u * 3, std::filesystem::file_size(batch.directory() / "vorantis_book_moves.bin"));
}

TEST(TestSuiteRunner, BookSkipsGamesFromPositionsTheSearchRefuses) {
  // Kf2 and Kd7 are both playable from this position, so the moves themselves give no cause for
  // skipping the game. It is tried with SetUp "1" and "0", and both must be skipped.
  const auto refusedGame = [](const std::string& setUp) {
    return "[White \"x\"]\n[Black \"y\"]\n[Result \"1-0\"]\n[SetUp \"" + setUp + "\"]\n[FEN \"" +
           BLACK_IN_CHECK_WHITE_TO_MOVE + "\"]\n\n1. Kf2 Kd7 1-0\n\n";
  };
  const std::string games = refusedGame("1") + refusedGame("0") +
                            "[White \"a\"]\n[Black \"b\"]\n[Result \"1-0\"]\n\n1. e4 e5 2. Nf3 1-0\n";
  EngineProcess batch({"-t", "suite.pgn", "-b", "games.pgn"},
                      {{"games.pgn", games}, {"suite.pgn", testGame("fine", MATE_IN_TWO, "1. Qg6 *")}});
  std::string output, line;
  while (batch.readLine(line, std::chrono::seconds(60))) output += line + "\n";
  EXPECT_EQ(0, batch.waitForExit(std::chrono::seconds(60)));
  // Matching the three lines as one block also pins their order: game 1 is skipped before game 2
  // is announced.
  EXPECT_NE(std::string::npos,
            output.find("Skipping book game x-y.\nProcessing book game #2.\nSkipping book game x-y.\n"))
      << output;
  // The three moves of the last game only.
  EXPECT_EQ(16u * 3, std::filesystem::file_size(batch.directory() / "vorantis_book_moves.bin"));
}

}  // namespace
