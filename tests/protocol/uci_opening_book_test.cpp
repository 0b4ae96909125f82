// The opening book through the real executable: a "go" in a book position is
// answered at once with a book move, everything else is searched as without a
// book. The books are those of tests/tools/opening_book_test.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "board/position.h"
#include "engine_process.h"
#include "protocol/uci_fixture.h"
#include "test_support.h"
#include "tools/book_builder.h"

namespace {

const std::filesystem::path POLYGLOT_BOOK = VORANTIS_TEST_DATA_DIR "/opening_book.bin";

bool searched(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    if (line.rfind("info depth ", 0) == 0) return true;
  }
  return false;
}

bool saysSomething(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    if (line.rfind("info string", 0) == 0) return true;
  }
  return false;
}

// A book answer is exactly the info string that names the move and its weight,
// and the "bestmove" line with that move: the move and "weight W of T", or
// empty strings for any other answer.
std::pair<std::string, std::string> bookAnswer(const std::vector<std::string>& lines) {
  if (lines.size() != 2) return {};
  const std::vector<std::string> tokens = tokensOf(lines[0]);
  if (tokens.size() != 9 || lines[0].rfind("info string book move ", 0) != 0 || tokens[5] != "(weight" ||
      tokens[7] != "of" || lines[1] != "bestmove " + tokens[4]) {
    return {};
  }
  return {tokens[4], "weight " + tokens[6] + " of " + tokens[8].substr(0, tokens[8].size() - 1)};
}

class UciOpeningBook : public UciSession {
 protected:
  // Turns the book on with the file; the engine's report on it.
  std::string useBook(const std::string& fileName) {
    engine.send("setoption name OwnBook value true");
    engine.send("setoption name Book File value " + fileName);
    const std::vector<std::string> lines = engine.readUntil("info string Book file");
    return lines.empty() ? "" : lines.back();
  }
};

// Both books in every kind of book position, with the weights of the answer, and
// the commands and positions that a search answers.
TEST_F(UciOpeningBook, BookPositionsAreAnsweredFromTheBookAndOthersSearched) {
  ScopedTempDirectory scratch;
  ASSERT_TRUE(buildBookWithEngine(VORANTIS_TEST_DATA_DIR "/opening_book_games.pgn", scratch.path()));
  const std::string ownBook = (scratch.path() / "vorantis_book_positions.bin").string();
  struct Case {
    const char* name;
    std::string position;
    std::string go;
    std::map<std::string, std::string> bookMoves;  // move and weight; none: a search answers
    bool stop;                                     // the search runs until "stop"
  };
  const std::string start = "position startpos";
  const std::string italian = "position startpos moves e2e4 e7e5 g1f3 b8c6";
  const std::string queensPawn = "position startpos moves d2d4 d7d5 b1c3 b8c6 c1f4 c8f5 d1d2 d8d7";
  const Case cases[] = {
      {"start", start, "go wtime 60000 btime 60000", {{"e2e4", "weight 6 of 9"}, {"d2d4", "weight 3 of 9"}}, false},
      {"black's first move, a lost one never", "position startpos moves e2e4", "go movetime 10000",
       {{"e7e5", "weight 3 of 4"}, {"c7c5", "weight 1 of 4"}}, false},
      {"the same position from a FEN", "position fen rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
       "go depth 30", {{"e7e5", "weight 3 of 4"}, {"c7c5", "weight 1 of 4"}}, false},
      {"a lost move never", italian, "go nodes 10000000", {{"f1c4", "weight 1 of 1"}}, false},
      {"white castles short", italian + " f1c4 f8c5", "go", {{"e1g1", "weight 1 of 1"}}, false},
      {"black castles short", italian + " f1c4 f8c5 e1g1 g8f6 d2d3", "go", {{"e8g8", "weight 1 of 1"}}, false},
      {"white castles long", queensPawn, "go", {{"e1c1", "weight 1 of 1"}}, false},
      {"black castles long", queensPawn + " e1c1", "go", {{"e8c8", "weight 1 of 1"}}, false},
      {"en passant", "position startpos moves e2e4 d7d5 e4e5 f7f5", "go", {{"e5f6", "weight 2 of 2"}}, false},
      {"promotion", "position startpos moves e2e4 d7d5 e4d5 c7c6 d5c6 g8f6 c6b7 b8d7", "go",
       {{"b7a8q", "weight 2 of 2"}}, false},
      {"out of the book", "position startpos moves a2a3", "go depth 3", {}, false},
      {"analysis", start, "go infinite", {}, true},
      {"pondering", start, "go ponder wtime 60000 btime 60000", {}, true},
      {"a mate search", start, "go mate 2", {}, false},
      {"chosen root moves", start, "go depth 3 searchmoves e2e4 d2d4", {}, false},
  };
  for (const std::string& book : {POLYGLOT_BOOK.string(), ownBook}) {
    const std::string report = useBook(book);
    const bool polyglot = book == POLYGLOT_BOOK.string();
    const std::string expected = polyglot ? ": Polyglot book of 34 entries" : ": Vorantis book of ";
    EXPECT_EQ(0u, report.rfind("info string Book file " + book + expected, 0)) << report;
    for (const Case& c : cases) {
      SCOPED_TRACE(book + ": " + c.name);
      engine.send(c.position);
      engine.send(c.go);
      std::vector<std::string> lines;
      if (c.stop) {
        ASSERT_FALSE(engine.readUntil("info depth").empty());
        engine.send("stop");
      }
      lines = engine.readUntil("bestmove");
      ASSERT_FALSE(lines.empty());
      const auto [move, weight] = bookAnswer(lines);
      if (c.bookMoves.empty()) {
        EXPECT_TRUE(searched(lines)) << lines.back();
        EXPECT_FALSE(saysSomething(lines)) << lines.back();
        EXPECT_NE("bestmove 0000", lines.back().substr(0, 13));
      } else {
        ASSERT_EQ(1u, c.bookMoves.count(move)) << lines.front();
        EXPECT_EQ(c.bookMoves.at(move), weight);
      }
    }
  }
}

// After a book answer nothing is owed: "stop" and "ponderhit" have no answer, and
// the next search runs as usual. A "go" during a search ends it first.
TEST_F(UciOpeningBook, ABookAnswerLeavesNothingOwed) {
  useBook(POLYGLOT_BOOK.string());
  engine.send("position startpos");
  engine.send("go");
  ASSERT_NE("", bookAnswer(engine.readUntil("bestmove")).first);
  engine.send("stop");
  engine.send("ponderhit");
  engine.send("isready");
  EXPECT_EQ(std::vector<std::string>{"readyok"}, engine.readUntil("readyok"));

  engine.send("go infinite");
  ASSERT_FALSE(engine.readUntil("info depth").empty());
  engine.send("go");
  const std::vector<std::string> stopped = engine.readUntil("bestmove");
  EXPECT_TRUE(searched(stopped));
  EXPECT_NE("", bookAnswer(engine.readUntil("bestmove")).first);

  engine.send("position startpos moves a2a3");
  engine.send("go depth 2");
  const std::vector<std::string> lines = engine.readUntil("bestmove");
  EXPECT_TRUE(searched(lines));
  EXPECT_TRUE(isCompleteInfoLine(lines[lines.size() - 2])) << lines[lines.size() - 2];
  engine.send("isready");
  EXPECT_EQ(std::vector<std::string>{"readyok"}, engine.readUntil("readyok"));
}

// "Book Best Move" always plays the heaviest move; without it the lighter one
// comes too (the chance that 60 draws at 6 to 3 all give the same move is below
// one in ten million).
TEST_F(UciOpeningBook, BookBestMovePlaysTheHeaviestMove) {
  useBook(POLYGLOT_BOOK.string());
  engine.send("setoption name Book Best Move value true");
  engine.send("position startpos");
  for (int go = 0; go < 20; ++go) {
    engine.send("go");
    EXPECT_EQ(std::make_pair(std::string("e2e4"), std::string("weight 6 of 9")),
              bookAnswer(engine.readUntil("bestmove")));
  }
  engine.send("setoption name Book Best Move value false");
  std::set<std::string> played;
  for (int go = 0; go < 60; ++go) {
    engine.send("go");
    played.insert(bookAnswer(engine.readUntil("bestmove")).first);
  }
  EXPECT_EQ((std::set<std::string>{"d2d4", "e2e4"}), played);
}

std::string littleEndian(std::uint64_t value, int width) {
  std::string bytes;
  for (int i = 0; i < width; ++i) bytes += static_cast<char>(value >> (8 * i));
  return bytes;
}

// A file that is no book is reported once, when it is named, and a book found
// damaged when it is first read is reported then; the engine searches as without
// a book from then on.
TEST_F(UciOpeningBook, FilesThatAreNoBookAreReportedOnceAndSearched) {
  const std::filesystem::path directory = engine.directory();
  std::ofstream(directory / "odd.bin", std::ios::binary) << std::string(17, 'x');
  std::ofstream(directory / BOOK_MOVE_FILE_NAME, std::ios::binary) << "";
  // The start position's first move record lies beyond the end of the moves file.
  const std::uint64_t key = contextFromFen(START_FEN)->position.hashKey;
  std::string positions(10007 * 16, '\0');
  positions.replace(static_cast<std::size_t>(bookBucketOffset(key)), 16,
                    littleEndian(key, 8) + littleEndian(0xFFFFFFFF, 4) + littleEndian(160, 4));
  std::filesystem::create_directory(directory / "damaged");
  std::ofstream(directory / "damaged" / BOOK_POSITION_FILE_NAME, std::ios::binary) << positions;
  std::ofstream(directory / "damaged" / BOOK_MOVE_FILE_NAME, std::ios::binary) << std::string(16, '\0');
  struct Case {
    std::string fileName;
    std::string whenNamed;
    std::string whenRead;
  };
  const std::string without = ": playing without a book";
  const Case cases[] = {
      {"missing.bin", "info string Book file missing.bin cannot be opened" + without, ""},
      {"odd.bin", "info string Book file odd.bin is no Polyglot book: its size is not a multiple of 16 bytes" + without,
       ""},
      {BOOK_MOVE_FILE_NAME,
       "info string Book file vorantis_book_moves.bin has no partner: vorantis_book_positions.bin cannot be opened" +
           without,
       ""},
      {"damaged/vorantis_book_positions.bin",
       "info string Book file damaged/vorantis_book_positions.bin: Vorantis book of 1 moves",
       "info string Book file damaged/vorantis_book_positions.bin cannot be read or is damaged" + without},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fileName);
    EXPECT_EQ(c.whenNamed, useBook(c.fileName));
    engine.send("position startpos");
    for (int go = 0; go < 2; ++go) {
      engine.send("go depth 2");
      const std::vector<std::string> lines = engine.readUntil("bestmove");
      ASSERT_FALSE(lines.empty());
      EXPECT_TRUE(searched(lines));
      const std::string said = go == 0 && !c.whenRead.empty() ? c.whenRead : "";
      EXPECT_EQ(said, lines.front().rfind("info string", 0) == 0 ? lines.front() : "");
      EXPECT_EQ(said.empty() ? 0 : 1, std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
                  return line.rfind("info string", 0) == 0;
                }));
    }
  }
}

// The book plays only while "OwnBook" is on; option names match in any case and a
// file name may hold blanks.
TEST_F(UciOpeningBook, OwnBookTurnsTheBookOnAndOff) {
  std::filesystem::copy_file(POLYGLOT_BOOK, engine.directory() / "opening book.bin");
  engine.send("setoption name Book File value opening book.bin");
  engine.send("isready");
  EXPECT_EQ(std::vector<std::string>{"readyok"}, engine.readUntil("readyok"));
  engine.send("position startpos");
  engine.send("go depth 1");
  EXPECT_TRUE(searched(engine.readUntil("bestmove")));

  engine.send("setoption name ownbook value TRUE");
  EXPECT_EQ(std::vector<std::string>{"info string Book file opening book.bin: Polyglot book of 34 entries"},
            engine.readUntil("info string"));
  engine.send("setoption name BOOK BEST MOVE value true");
  engine.send("go depth 1");
  EXPECT_EQ("e2e4", bookAnswer(engine.readUntil("bestmove")).first);

  engine.send("setoption name OWNBOOK value false");
  engine.send("go depth 1");
  EXPECT_TRUE(searched(engine.readUntil("bestmove")));
  engine.send("setoption name Book File value <empty>");
  engine.send("setoption name OwnBook value true");
  engine.send("go depth 1");
  EXPECT_TRUE(searched(engine.readUntil("bestmove")));
}

}  // namespace
