/*
 * Checks how a PGN file is cut into games. Each test writes a file into a temporary directory,
 * opens it with openPgnFile, and compares the byte offsets and the text of single games with what
 * it computes from the string it wrote. Games are numbered from 1 while the offsets count from 0,
 * so game n starts at offsets[n - 1]. Every opened file is closed again, and texts and games that
 * were read are freed by the reader of them.
 */
#include "tools/pgn_index.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "tools/game.h"
#include "tools/pgn_reader.h"
#include "test_support.h"

namespace {

// Binary mode keeps line endings as given, so positions in the string equal byte offsets in the
// file.
void writeTextFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary);
  out << content;
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
  // The search goes on behind the inserted text. Turning "\n" into "\r\n" would otherwise find the
  // new "\n" again and never end: in "a\nb" the match is at 1 and the search resumes at 3.
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

std::string trimmed(const std::string& text) {
  const char* blanks = " \t\r\n\v\f";
  const std::size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// Frees the buffer that readGameText hands over, and turns a null result into "<null>" so that a
// refused game number differs from an empty text.
std::string gameText(PgnFile& file, int n) {
  char* text = readGameText(file, n);
  if (text == nullptr) return "<null>";
  std::string copy = text;
  std::free(text);
  return copy;
}

TEST(PgnIndex, GamesStartAtBracketsAfterAnEmptyLineOutsideComments) {
  ScopedTempDirectory directory;
  const std::string lineFeeds = readFile(VORANTIS_TEST_DATA_DIR "/three_games.pgn");
  for (const std::string& content : {lineFeeds, replaceAll(lineFeeds, "\n", "\r\n")}) {
    writeTextFile("games.pgn", content);
    PgnFile file;
    ASSERT_EQ(0, openPgnFile(file, "games.pgn"));
    ASSERT_EQ(3, file.numberOfGames);
    const std::int64_t second = static_cast<std::int64_t>(content.find("[Event \"Second\"]"));
    const std::int64_t third = static_cast<std::int64_t>(content.find("[Event \"Third\"]"));
    EXPECT_EQ(0, file.offsets[0]);
    EXPECT_EQ(second, file.offsets[1]);
    EXPECT_EQ(third, file.offsets[2]);
    // One more entry than there are games: the last marks the end, one past the file size, so game
    // n always has a following offset.
    EXPECT_EQ(static_cast<std::int64_t>(content.size()) + 1, file.offsets[3]);

    EXPECT_EQ(trimmed(content.substr(0, second)), gameText(file, 1));
    EXPECT_EQ(trimmed(content.substr(second, third - second)), gameText(file, 2));
    EXPECT_EQ(trimmed(content.substr(third)), gameText(file, 3));
    EXPECT_EQ("<null>", gameText(file, 0));
    EXPECT_EQ("<null>", gameText(file, 4));
    EXPECT_EQ("<null>", gameText(file, -5));
    closePgnFile(file);
  }
}

TEST(PgnIndex, TheScannerStateRunsAcrossBlocks) {
  ScopedTempDirectory directory;
  // The second game's "[" is the first byte of the second 8192-byte block; the
  // comment of the second game crosses into the third block with an empty line
  // and a "[" inside, which starts no game.
  std::string content = "[Event \"One\"]\n\n1. e4 {";
  // Leaves exactly 3 bytes for "}\n\n", so that the first game ends at byte 8191.
  content += std::string(8192 - content.size() - 3, 'x');
  content += "}\n\n";
  ASSERT_EQ(8192u, content.size());
  content += "[Event \"Two\"]\n\n1. d4 {";
  // Pads to 16383 bytes: the first line feed after it is the last byte of the second block and the
  // next one opens the third, which splits the empty line itself.
  content += std::string(16384 - content.size() - 1, 'y');
  content += "\n\n[Event \"in the comment\"]} d5\n\n[Event \"Three\"]\n\n1. c4";
  writeTextFile("blocks.pgn", content);
  PgnFile file;
  ASSERT_EQ(0, openPgnFile(file, "blocks.pgn"));
  ASSERT_EQ(3, file.numberOfGames);
  EXPECT_EQ(8192, file.offsets[1]);
  EXPECT_EQ(static_cast<std::int64_t>(content.find("[Event \"Three\"]")), file.offsets[2]);
  closePgnFile(file);
}

TEST(PgnIndex, TheIndexGrowsForManyGames) {
  ScopedTempDirectory directory;
  std::string content;
  std::vector<std::int64_t> starts;
  for (int game = 1; game <= 3000; ++game) {
    starts.push_back(static_cast<std::int64_t>(content.size()));
    content += "[Round \"" + std::to_string(game) + "\"]\n\n1. e4 *\n\n";
  }
  writeTextFile("many.pgn", content);
  PgnFile file;
  ASSERT_EQ(0, openPgnFile(file, "many.pgn"));
  ASSERT_EQ(3000, file.numberOfGames);
  // The offsets need an end entry besides the 3000 starts, so a capacity of exactly 3000 would be
  // too small.
  EXPECT_GT(file.capacity, 3000);
  for (int game = 1; game <= 3000; ++game) ASSERT_EQ(starts[game - 1], file.offsets[game - 1]) << game;
  EXPECT_EQ("[Round \"2048\"]\n\n1. e4 *", gameText(file, 2048));
  EXPECT_EQ("[Round \"3000\"]\n\n1. e4 *", gameText(file, 3000));
  closePgnFile(file);
}

TEST(PgnIndex, MissingFilesFailWithoutAnIndex) {
  ScopedTempDirectory directory;
  PgnFile file;
  EXPECT_EQ(-1, openPgnFile(file, "does-not-exist.pgn"));
  EXPECT_EQ(nullptr, file.offsets);
  EXPECT_EQ(0, file.numberOfGames);
  EXPECT_EQ(nullptr, readGameText(file, 1));
  // Closing must do no harm after a failed open, nor when done twice.
  closePgnFile(file);
  closePgnFile(file);
}

// Whatever the bytes, indexing, reading and parsing every game stays in bounds.
TEST(PgnIndex, HostileFilesAreIndexedAndParsedSafely) {
  initializeEngineForTests();
  ScopedTempDirectory directory;
  std::mt19937 random(12345);
  std::string junk;
  for (int i = 0; i < 50000; ++i) junk += static_cast<char>(random() & 0xFF);
  std::string brackets;
  // The line feed is listed twice among the six characters, which makes empty lines, and so game
  // starts, frequent.
  for (int i = 0; i < 20000; ++i) brackets += "\n\n[({$"[random() % 6];
  static constexpr char NUL_TEXT[] = "[Event \"a\0b\"]\n\n1. e4\0 e5\n\n[Event \"c\"]\n\n1. d4";
  // The explicit length keeps the zero bytes inside; built from the pointer alone, the string
  // would stop at the first one.
  const std::string nul(NUL_TEXT, sizeof NUL_TEXT - 1);
  const std::string cases[] = {
      "",
      "[",
      "\n\n[",
      "[Event \"unterminated",
      "[Event \"x\"]\n\n1. e4 {unterminated comment",
      "[Event \"x\"]\n\n1. e4 (1. d4 (1. c4",
      "[Event \"x\"]\n\n1. e4 ) e5 ) ) (",
      "[Event \"x\"]\n\n1. e4 e",
      "[Event \"x\"]\n\n1. e4 $",
      "[Event \"x\"]\n\n1. e4 Nf3",  // black has no knight that reaches f3
      std::string(100000, 'e'),
      "[Event \"x\"]\n\n" + std::string(100000, '('),
      [] {
        std::string nested = "[Event \"x\"]\n\n1. e4 ";
        for (int i = 0; i < 20000; ++i) nested += "(1. d4 ";
        return nested;
      }(),
      "[Event \"x\"]\n\n1. e4 " + std::string(100000, '$'),
      "[Event \"" + std::string(5000, 'v') + "\"]\n\n1. e4 {" + std::string(100000, 'c') + "} *",
      nul,
      junk,
      brackets,
  };
  for (const std::string& content : cases) {
    writeTextFile("hostile.pgn", content);
    PgnFile file;
    ASSERT_EQ(0, openPgnFile(file, "hostile.pgn"));
    for (int n = 1; n <= file.numberOfGames; ++n) {
      Game* game = nullptr;
      UnreadableMove unreadable{};
      const int result = readGame(file, n, game, unreadable);
      // Results other than -1 are accepted, since many of these games hold unreadable moves. A
      // game is handed over even then and has to be freed.
      ASSERT_NE(-1, result);
      ASSERT_NE(nullptr, game);
      for (const char* value : game->tags) EXPECT_LT(std::strlen(value), 256u);
      freeGame(game);
    }
    closePgnFile(file);
  }
}

TEST(PgnIndex, NulBytesEndTheTextOfAGame) {
  ScopedTempDirectory directory;
  static constexpr char TEXT[] = "[Event \"a\"]\n\n1. e4\0 e5\n\n[Event \"b\"]";
  const std::string content(TEXT, sizeof TEXT - 1);
  writeTextFile("nul.pgn", content);
  PgnFile file;
  ASSERT_EQ(0, openPgnFile(file, "nul.pgn"));
  // The zero byte cuts only the text of the first game; the index still finds the game behind it.
  ASSERT_EQ(2, file.numberOfGames);
  EXPECT_EQ("[Event \"a\"]\n\n1. e4", gameText(file, 1));
  EXPECT_EQ("[Event \"b\"]", gameText(file, 2));
  closePgnFile(file);
}

}  // namespace
