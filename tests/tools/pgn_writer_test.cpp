/*
 * Checks the text that the PGN writer makes from games held in memory: move numbering, line
 * wrapping, tags, nested variations and long comments. Most tests parse a PGN text or load a test
 * file, write the game out and compare the result with an exact string, or parse it again and
 * write it a second time. The small helpers own the cleanup, turning the writer's C strings into
 * std::string and releasing parsed games. Each test calls initializeEngineForTests before it
 * touches a game.
 */
#include "tools/pgn_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "tools/game.h"
#include "tools/pgn_index.h"
#include "tools/pgn_reader.h"
#include "test_support.h"

namespace {

// Takes ownership of the text: it is copied first and then released with std::free, so it must be
// a non-null malloc-style string that nobody else frees.
std::string taken(char* text) {
  std::string copy = text;
  std::free(text);
  return copy;
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Every game of a file, parsed; a move that cannot be read fails the test.
std::vector<Game*> loadAll(const char* path) {
  PgnFile file;
  std::vector<Game*> games;
  // A file that does not open gives an empty vector and no failure here, so callers check the size
  // before they use an entry.
  if (openPgnFile(file, path) != 0) return games;
  for (int n = 1; n <= file.numberOfGames; ++n) {
    Game* game = nullptr;
    UnreadableMove unreadable{};
    EXPECT_EQ(0, readGame(file, n, game, unreadable)) << path << " game " << n;
    // Pushed even when reading failed, so that entry n - 1 stays game n. The games are used after
    // the file is closed, and the caller releases each with freeGame.
    games.push_back(game);
  }
  closePgnFile(file);
  return games;
}

// The result is handed to the writer separately, so the ending of the written text comes from this
// argument and not from the parsed moves.
std::string moveTextOf(const char* moveText, const char* result = "") {
  Game game;
  const std::string text = std::string("[Event \"x\"]\n\n") + moveText;
  EXPECT_EQ(0, parseGame(text.c_str(), game)) << moveText;
  std::string written = taken(writeMoveText(game.firstMove, result));
  resetGame(game);
  return written;
}

TEST(PgnWriter, MovesAreNumberedAndBlackIsNumberedAgainAfterAVariation) {
  initializeEngineForTests();
  struct Case {
    const char* moveText;
    const char* result;
    const char* expected;
  } cases[] = {
      {"1. e4 e5 2. Nf3 Nc6 3. Bb5 (3. Bc4 Bc5) 3... a6", "*", "1. e4 e5 2. Nf3 Nc6 3. Bb5 (3. Bc4 Bc5) 3... a6 *"},
      {"1. e4 e5 2. Nf3 (2. f4 exf4) Nc6 {main} $1 1-0", "1-0", "1. e4 e5 2. Nf3 (2. f4 exf4) 2... Nc6 $1 {main} 1-0"},
      {"e4 (d4 d5) (c4) e5", "", "1. e4 (1. d4 (1. c4) 1... d5) 1... e5"},
      {"1. e4 e5 {a} {b} $1 $2", "", "1. e4 e5 $1 $2 {b}"},
      {"", "1/2-1/2", "1/2-1/2"},
      {"", "", ""},
  };
  // In the third case both variations replace e4, yet (c4) comes out nested after d4, as an
  // alternative to it. In the fourth the later comment replaces the earlier one, while both $
  // marks are kept and written ahead of it.
  for (const Case& c : cases) EXPECT_EQ(c.expected, moveTextOf(c.moveText, c.result)) << c.moveText;

  Game game;
  ASSERT_EQ(0, parseGame("[SetUp \"1\"]\n[FEN \"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1\"]\n\n"
                         "1... e5 2. Nf3 Nc6",
                         game));
  // Black moves first in this position, so the text opens with "1..." and White's reply is number
  // 2.
  EXPECT_EQ("1... e5 2. Nf3 Nc6", taken(writeMoveText(game.firstMove, "")));
  resetGame(game);
}

TEST(PgnWriter, LinesAreWrappedAtSeventyNineColumns) {
  initializeEngineForTests();
  std::vector<Game*> games = loadAll(VORANTIS_TEST_DATA_DIR "/opera_game.pgn");
  ASSERT_EQ(1u, games.size());
  const std::string moveText = taken(writeMoveText(games[0]->firstMove, games[0]->tags[TAG_RESULT]));
  EXPECT_EQ(
      "1. e4 e5 2. Nf3 d6 3. d4 Bg4 4. dxe5 Bxf3 5. Qxf3 dxe5 6. Bc4 Nf6 7. Qb3 Qe7 8.\n"
      "Nc3 c6 9. Bg5 b5 10. Nxb5 cxb5 11. Bxb5+ Nbd7 12. O-O-O Rd8 13. Rxd7 Rxd7 14.\n"
      "Rd1 Qe6 15. Bxd7+ Nxd7 16. Qb8+ Nxb8 17. Rd8# 1-0",
      moveText);
  // A number and its move are separate tokens: "8." just fills the line, and " Nc3" would make it
  // 83.
  EXPECT_EQ(79u, linesOf(moveText)[0].size());
  freeGame(games[0]);

  // A token longer than a line gets a line of its own; every other line fits.
  const std::string longWord(120, 'w');
  // The braces stick to the first and last word. "1. e4 {" and 70 letters make 77 characters, so
  // the long word moves down, and "b}" must follow on a third line.
  const std::string text = moveTextOf(("1. e4 {" + std::string(70, 'a') + " " + longWord + " b} e5").c_str());
  const std::vector<std::string> lines = linesOf(text);
  ASSERT_EQ(3u, lines.size());
  EXPECT_EQ("1. e4 {" + std::string(70, 'a'), lines[0]);
  EXPECT_EQ(longWord, lines[1]);
  EXPECT_EQ("b} e5", lines[2]);

  // A long game: no line is longer than 79 characters, and nothing is lost.
  std::string shuffle;
  // Four half-moves a round, 100 rounds: 200 full moves, hence the "200." looked for below.
  for (int i = 0; i < 100; ++i) shuffle += "Nf3 Nf6 Ng1 Ng8 ";
  const std::string wrapped = moveTextOf(shuffle.c_str(), "*");
  for (const std::string& line : linesOf(wrapped)) EXPECT_LE(line.size(), 79u) << line;
  std::string joined = wrapped;
  // A wrap stands in place of one space, so turning breaks back into spaces lets the searches
  // match across line ends.
  for (char& c : joined) c = c == '\n' ? ' ' : c;
  EXPECT_EQ(0u, joined.find("1. Nf3 Nf6 2. Ng1 Ng8 3. Nf3 Nf6"));
  EXPECT_NE(std::string::npos, joined.find("200. Ng1 Ng8 *"));
}

TEST(PgnWriter, TagsAreWrittenInTheirOrderAndEmptyOnesLeftOut) {
  initializeEngineForTests();
  Game game;
  std::strcpy(game.tags[TAG_FEN], "4k3/8/8/8/8/8/8/4K3 w - - 0 1");
  std::strcpy(game.tags[TAG_EVENT], "Club");
  std::strcpy(game.tags[TAG_RESULT], "*");
  std::strcpy(game.tags[TAG_TERMINATION], "abandoned");
  EXPECT_EQ("[Event \"Club\"]\n[Result \"*\"]\n[FEN \"4k3/8/8/8/8/8/8/4K3 w - - 0 1\"]\n[Termination \"abandoned\"]\n",
            taken(writeTags(game)));
  // That FEN has no pawn on e2, so it is emptied before e2-e4 is added; the tag must then vanish
  // from the output too.
  std::strcpy(game.tags[TAG_FEN], "");
  ASSERT_EQ(0, appendMove(game, makeMoveWord(E2, E4)));
  EXPECT_EQ("[Event \"Club\"]\n[Result \"*\"]\n[Termination \"abandoned\"]\n\n1. e4 *", taken(writeGame(game)));
  resetGame(game);
}

// Reading back what was written gives the same game, written the same way.
TEST(PgnWriter, WrittenGamesReadBackUnchanged) {
  initializeEngineForTests();
  ScopedTempDirectory directory;
  for (const char* name : {"/annotated.pgn", "/opera_game.pgn", "/book_games.pgn"}) {
    std::vector<Game*> games = loadAll((std::string(VORANTIS_TEST_DATA_DIR) + name).c_str());
    ASSERT_FALSE(games.empty()) << name;
    for (Game* game : games) {
      ASSERT_NE(nullptr, game);
      const std::string written = taken(writeGame(*game));
      Game reread;
      ASSERT_EQ(0, parseGame(written.c_str(), reread)) << written;
      EXPECT_EQ(written, taken(writeGame(reread)));
      // Compared one by one because empty tags leave no trace in the written text.
      for (int tag = 0; tag < NUMBER_OF_TAGS; ++tag) EXPECT_STREQ(game->tags[tag], reread.tags[tag]);
      resetGame(reread);
      freeGame(game);
    }
  }

  std::vector<Game*> games = loadAll(VORANTIS_TEST_DATA_DIR "/annotated.pgn");
  ASSERT_EQ(2u, games.size());
  // The line after "has to" is broken although "break" would fit. Counted across that break, 17 +
  // 1 + 61 characters make 79, which is why "9." starts a new line.
  EXPECT_EQ(
      "[Event \"Variations\"]\n[White \"White player\"]\n[Black \"Black player\"]\n[Result \"1-0\"]\n\n"
      "1. e4 e5 2. Nf3 (2. f4 exf4 (2... d5 $5 {the counter-gambit}) 3. Nf3) 2... Nc6\n"
      "$1 {main} 3. Bb5 (3. Bc4 (3. d4) 3... Bc5 (3... Nf6 (3... Be7) 4. Ng5) 4. c3)\n"
      "3... a6 $2 $13 {A longer comment that runs past the end of the line, so that\n"
      "the writer has to\n"
      "break it} 4. Ba4 Nf6 5. O-O Be7 6. Re1 b5 7. Bb3 d6 8. c3 O-O\n"
      "9. h3 Nb8 10. d4 Nbd7 1-0",
      taken(writeGame(*games[0])));
  for (Game* game : games) freeGame(game);
}

TEST(PgnWriter, TheDeepestVariationsAreWrittenAndReadBack) {
  initializeEngineForTests();
  std::string text = "[Event \"x\"]\n\n1. e4 e5 ";
  for (int i = 0; i < 100; ++i) text += "(1... c5 ";
  text += std::string(100, ')');
  Game game;
  ASSERT_EQ(0, parseGame(text.c_str(), game));
  const std::string written = taken(writeMoveText(game.firstMove, ""));
  // Variations nested deeper than the limit are dropped without a parse error. The 100 opened
  // above must not be fewer than MAX_VARIATION_DEPTH, or this count cannot be reached.
  EXPECT_EQ(static_cast<std::size_t>(MAX_VARIATION_DEPTH), std::count(written.begin(), written.end(), '('));
  Game reread;
  ASSERT_EQ(0, parseGame(("[Event \"x\"]\n\n" + written).c_str(), reread));
  EXPECT_EQ(written, taken(writeMoveText(reread.firstMove, "")));
  resetGame(game);
  resetGame(reread);
}

TEST(PgnWriter, LongCommentsAreWrittenWhole) {
  initializeEngineForTests();
  std::string comment;
  for (int i = 0; i < 3000; ++i) comment += "word" + std::to_string(i) + " ";
  comment += "end";
  Game game;
  ASSERT_EQ(0, parseGame(("[Event \"x\"]\n\n1. e4 {" + comment + "} e5").c_str(), game));
  std::string written = taken(writeMoveText(game.firstMove, ""));
  // The comment alone has 25893 characters, far beyond this bound.
  EXPECT_GT(written.size(), 8192u);
  for (char& c : written) c = c == '\n' ? ' ' : c;
  EXPECT_EQ("1. e4 {" + comment + "} e5", written);
  resetGame(game);
}

}  // namespace
