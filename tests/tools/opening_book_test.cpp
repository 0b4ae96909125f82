// The books in tests/data were made from opening_book_games.pgn with Debian's
// polyglot:
//   polyglot make-book -pgn opening_book_games.pgn -bin opening_book.bin -min-game 1
//   polyglot dump-book -bin opening_book.bin -color white -out opening_book_white.txt
//   polyglot dump-book -bin opening_book.bin -color black -out opening_book_black.txt
#include "tools/opening_book.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/move_text.h"
#include "board/position.h"
#include "engine_process.h"
#include "test_support.h"
#include "tools/book_builder.h"
#include "tools/game.h"
#include "tools/pgn_reader.h"

namespace {

const std::filesystem::path DATA = VORANTIS_TEST_DATA_DIR;

std::string fenOf(const Position& position) {
  char fen[256];
  writeFen(position, fen);
  return fen;
}

// The moves a position's listing shows, with their share of the weight in percent.
struct ListedPosition {
  Position position;
  std::map<std::string, long> percent;
};

// Every move of the two listings that carries a share ("e4{67%}"), by the
// engine's key of the position it is played in.
std::map<std::uint64_t, ListedPosition> listedPositions() {
  initializeEngineForTests();
  std::map<std::uint64_t, ListedPosition> listed;
  for (const char* file : {"opening_book_white.txt", "opening_book_black.txt"}) {
    std::istringstream lines(readFile(DATA / file));
    for (std::string line; std::getline(lines, line);) {
      const std::size_t colon = line.find(": ");
      if (colon == std::string::npos || line.find_first_not_of("0123456789") != colon) continue;
      const std::string moves = line.substr(colon + 2);
      Game game;
      EXPECT_EQ(0, parseGame(("[Event \"listing\"]\n\n" + moves).c_str(), game)) << line;
      for (const GameMove* node = game.firstMove; node != nullptr; node = node->next) {
        if (node->comment == nullptr) continue;
        ListedPosition& entry = listed[node->position.hashKey];
        entry.position = node->position;
        entry.percent[formatMove(gameMoveWord(*node))] = std::stol(node->comment);
      }
      resetGame(game);
    }
  }
  return listed;
}

// The moves of positive weight, each with its share rounded to a whole percent.
std::map<std::string, long> bookShares(const OpeningBook& book, const Position& position) {
  std::vector<BookMove> moves;
  EXPECT_TRUE(findBookMoves(book, position, moves));
  long total = 0;
  for (const BookMove& move : moves) total += move.weight;
  std::map<std::string, long> shares;
  for (const BookMove& move : moves) {
    if (move.weight > 0) shares[formatMove(move.move)] = (200 * move.weight + total) / (2 * total);
  }
  return shares;
}

std::vector<BookMove> movesIn(const OpeningBook& book, const std::string& fen) {
  std::vector<BookMove> moves;
  EXPECT_TRUE(findBookMoves(book, contextFromFen(fen)->position, moves));
  return moves;
}

// Both books, read by the engine, give in every position of the listings the
// moves and shares that polyglot itself lists for its book: castling both ways
// for both colours, an en-passant capture and a promotion among them. The
// engine's book weighs a move 2 per win and 1 per draw, as polyglot does.
TEST(OpeningBook, BothBooksHoldTheMovesOfThePolyglotListing) {
  ScopedTempDirectory scratch;
  ASSERT_TRUE(buildBookWithEngine(DATA / "opening_book_games.pgn", scratch.path()));
  const std::map<std::uint64_t, ListedPosition> listed = listedPositions();
  ASSERT_EQ(30u, listed.size());

  struct Case {
    const char* name;
    std::string fileName;
    BookFormat format;
  };
  const Case books[] = {
      {"Polyglot", (DATA / "opening_book.bin").string(), BookFormat::POLYGLOT},
      {"engine's, by its positions file", (scratch.path() / BOOK_POSITION_FILE_NAME).string(), BookFormat::OWN},
      {"engine's, by its moves file", (scratch.path() / BOOK_MOVE_FILE_NAME).string(), BookFormat::OWN},
  };
  for (const Case& c : books) {
    SCOPED_TRACE(c.name);
    OpeningBook book;
    ASSERT_EQ("", openBook(book, c.fileName));
    EXPECT_EQ(c.format, book.format);
    for (const auto& [key, entry] : listed) {
      EXPECT_EQ(entry.percent, bookShares(book, entry.position)) << fenOf(entry.position);
    }
  }

  // Moves that never scored are in the engine's book with weight 0, and polyglot
  // leaves them out: 3. Bb5 lost.
  const std::string italian = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3";
  OpeningBook own, polyglot;
  ASSERT_EQ("", openBook(own, (scratch.path() / BOOK_MOVE_FILE_NAME).string()));
  ASSERT_EQ("", openBook(polyglot, (DATA / "opening_book.bin").string()));
  const std::vector<BookMove> ownMoves = movesIn(own, italian);
  ASSERT_EQ(2u, ownMoves.size());
  EXPECT_EQ("f1c4", formatMove(ownMoves[0].move));
  EXPECT_EQ(1, ownMoves[0].weight);
  EXPECT_EQ("f1b5", formatMove(ownMoves[1].move));
  EXPECT_EQ(0, ownMoves[1].weight);
  EXPECT_EQ(1u, movesIn(polyglot, italian).size());
  EXPECT_TRUE(movesIn(own, "rnbqkbnr/pppppppp/8/8/8/P7/1PPPPPPP/RNBQKBNR b KQkq - 0 1").empty());
}

void writeBytes(const std::filesystem::path& path, const std::string& bytes) {
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string bigEndian(std::uint64_t value, int width) {
  std::string bytes;
  for (int i = width - 1; i >= 0; --i) bytes += static_cast<char>(value >> (8 * i));
  return bytes;
}

std::string littleEndian(std::uint64_t value, int width) {
  std::string bytes;
  for (int i = 0; i < width; ++i) bytes += static_cast<char>(value >> (8 * i));
  return bytes;
}

std::string polyglotEntry(std::uint64_t key, Square from, Square to, int promotion, int weight) {
  return bigEndian(key, 8) + bigEndian(static_cast<std::uint64_t>(to | from << 6 | promotion << 12), 2) +
         bigEndian(static_cast<std::uint64_t>(weight), 2) + bigEndian(0, 4);
}

constexpr std::uint64_t START_KEY = 0x463b96181691fc9cULL;

TEST(OpeningBook, FilesThatAreNoBookAreRefusedWithTheReason) {
  ScopedTempDirectory scratch;
  const std::string buckets(10007 * 16, '\0');
  writeBytes("empty.bin", "");
  writeBytes("odd.bin", std::string(17, 'x'));
  writeBytes("unsorted.bin", polyglotEntry(START_KEY, E2, E4, 0, 1) + polyglotEntry(START_KEY - 1, D2, D4, 0, 1));
  std::filesystem::create_directory("folder.bin");
  writeBytes("alone/" + std::string(BOOK_MOVE_FILE_NAME), "");
  writeBytes("short/" + std::string(BOOK_POSITION_FILE_NAME), std::string(16, '\0'));
  writeBytes("short/" + std::string(BOOK_MOVE_FILE_NAME), "");
  writeBytes("ragged/" + std::string(BOOK_POSITION_FILE_NAME), buckets);
  writeBytes("ragged/" + std::string(BOOK_MOVE_FILE_NAME), std::string(8, '\0'));
  struct Case {
    std::string fileName;
    std::string problem;
  };
  const Case cases[] = {
      {"missing.bin", "cannot be opened"},
      {"folder.bin", "cannot be opened"},
      {"empty.bin", "is empty"},
      {"odd.bin", "is no Polyglot book: its size is not a multiple of 16 bytes"},
      {"unsorted.bin", "is no Polyglot book: its keys are not sorted"},
      {"alone/vorantis_book_moves.bin", "has no partner: alone/vorantis_book_positions.bin cannot be opened"},
      {"short/vorantis_book_moves.bin", "is no book of this engine: it has fewer than 10007 position records"},
      {"ragged/vorantis_book_positions.bin", "is no book of this engine: its size is not a multiple of 16 bytes"},
  };
  for (const Case& c : cases) {
    OpeningBook book;
    EXPECT_EQ(c.problem, openBook(book, c.fileName)) << c.fileName;
    EXPECT_EQ(BookFormat::NONE, book.format) << c.fileName;
    std::vector<BookMove> moves;
    EXPECT_TRUE(findBookMoves(book, contextFromFen(START_FEN)->position, moves));
    EXPECT_TRUE(moves.empty());
  }
}

// Entries whose move is no legal move of the position are skipped: a pawn's
// triple step, castling through the own pieces, a promotion code of no piece.
TEST(OpeningBook, IllegalEntriesAreSkipped) {
  ScopedTempDirectory scratch;
  writeBytes("book.bin", polyglotEntry(START_KEY - 1, A2, A3, 0, 9) + polyglotEntry(START_KEY, E2, E5, 0, 5) +
                             polyglotEntry(START_KEY, E1, H1, 0, 5) + polyglotEntry(START_KEY, E2, E4, 7, 5) +
                             polyglotEntry(START_KEY, E2, E4, 0, 2) + polyglotEntry(START_KEY + 1, H2, H3, 0, 9));
  OpeningBook polyglot;
  ASSERT_EQ("", openBook(polyglot, "book.bin"));
  const std::vector<BookMove> polyglotMoves = movesIn(polyglot, START_FEN);
  ASSERT_EQ(1u, polyglotMoves.size());
  EXPECT_EQ("e2e4", formatMove(polyglotMoves[0].move));
  EXPECT_EQ(2, polyglotMoves[0].weight);

  // The engine's book: e2e5, then e2e4 won once and drawn once.
  const std::uint64_t key = contextFromFen(START_FEN)->position.hashKey;
  std::string positions(10007 * 16, '\0');
  positions.replace(static_cast<std::size_t>(bookBucketOffset(key)), 16,
                    littleEndian(key, 8) + littleEndian(0xFFFFFFFF, 4) + littleEndian(0, 4));
  const auto moveRecord = [](Move move, int count, int score, std::int32_t next) {
    return littleEndian(move, 2) + littleEndian(static_cast<std::uint64_t>(count), 2) +
           littleEndian(static_cast<std::uint16_t>(score), 2) + std::string(6, '\0') +
           littleEndian(static_cast<std::uint32_t>(next), 4);
  };
  writeBytes(BOOK_POSITION_FILE_NAME, positions);
  writeBytes(BOOK_MOVE_FILE_NAME, moveRecord(makeMoveWord(E2, E5), 4, 4, 16) + moveRecord(makeMoveWord(E2, E4), 2, 1, -1));
  OpeningBook own;
  ASSERT_EQ("", openBook(own, BOOK_POSITION_FILE_NAME));
  const std::vector<BookMove> ownMoves = movesIn(own, START_FEN);
  ASSERT_EQ(1u, ownMoves.size());
  EXPECT_EQ("e2e4", formatMove(ownMoves[0].move));
  EXPECT_EQ(3, ownMoves[0].weight);
}

// Links of the engine's book that lead outside a file, between records or round
// a loop make the book read as damaged instead of being followed.
TEST(OpeningBook, DamagedLinksOfTheEnginesBookAreNeverFollowed) {
  ScopedTempDirectory scratch;
  const std::uint64_t key = contextFromFen(START_FEN)->position.hashKey;
  const std::size_t bucket = static_cast<std::size_t>(bookBucketOffset(key));
  const auto positionRecord = [](std::uint64_t recordKey, std::int64_t next, std::int64_t firstMove) {
    return littleEndian(recordKey, 8) + littleEndian(static_cast<std::uint32_t>(next), 4) +
           littleEndian(static_cast<std::uint32_t>(firstMove), 4);
  };
  const auto moveRecord = [](std::int64_t next) {
    return littleEndian(makeMoveWord(E2, E4), 2) + littleEndian(1, 2) + std::string(8, '\0') +
           littleEndian(static_cast<std::uint32_t>(next), 4);
  };
  struct Case {
    const char* name;
    std::string bucketRecord;
    std::string moves;
    bool readable;
  };
  const Case cases[] = {
      {"sound", positionRecord(key, -1, 0), moveRecord(-1), true},
      {"move chain past the end", positionRecord(key, -1, 0), moveRecord(16), false},
      {"move chain into itself", positionRecord(key, -1, 0), moveRecord(0), false},
      {"first move past the end", positionRecord(key, -1, 32), moveRecord(-1), false},
      {"first move misaligned", positionRecord(key, -1, 8), moveRecord(-1) + moveRecord(-1), false},
      {"bucket chain past the end", positionRecord(key + 1, 10007 * 16, 0), moveRecord(-1), false},
      {"bucket chain into itself", positionRecord(key + 1, static_cast<std::int64_t>(bucket), 0), moveRecord(-1), false},
      {"bucket chain below zero", positionRecord(key + 1, -32, 0), moveRecord(-1), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string positions(10007 * 16, '\0');
    positions.replace(bucket, 16, c.bucketRecord);
    writeBytes(BOOK_POSITION_FILE_NAME, positions);
    writeBytes(BOOK_MOVE_FILE_NAME, c.moves);
    OpeningBook book;
    ASSERT_EQ("", openBook(book, BOOK_MOVE_FILE_NAME));
    std::vector<BookMove> moves;
    EXPECT_EQ(c.readable, findBookMoves(book, contextFromFen(START_FEN)->position, moves));
  }
}

std::vector<BookMove> weighted(const std::vector<long>& weights) {
  const Move moves[] = {makeMoveWord(E2, E4), makeMoveWord(D2, D4), makeMoveWord(C2, C4), makeMoveWord(G1, F3)};
  std::vector<BookMove> result;
  for (std::size_t i = 0; i < weights.size(); ++i) result.push_back({moves[i], weights[i]});
  return result;
}

TEST(OpeningBook, MovesAreChosenByTheirWeights) {
  // The heaviest, the first of equal ones; nothing when nothing weighs.
  struct Case {
    std::vector<long> weights;
    int heaviest;  // index, -1 for NO_MOVE
  };
  const Case cases[] = {{{3, 5, 5, 1}, 1}, {{0, 4}, 1}, {{7}, 0}, {{0, 0}, -1}, {{}, -1}};
  std::mt19937_64 random(1);
  for (const Case& c : cases) {
    const std::vector<BookMove> moves = weighted(c.weights);
    const Move expected = c.heaviest < 0 ? NO_MOVE : moves[static_cast<std::size_t>(c.heaviest)].move;
    EXPECT_EQ(expected, chooseBookMove(moves, true, random).move) << c.heaviest;
    if (c.heaviest < 0) {
      EXPECT_EQ(NO_MOVE, chooseBookMove(moves, false, random).move);
    }
  }

  // Drawn in proportion to the weights, never a move of weight 0.
  const std::vector<BookMove> moves = weighted({1, 0, 3});
  std::map<Move, int> drawn;
  for (int draw = 0; draw < 4000; ++draw) drawn[chooseBookMove(moves, false, random).move] += 1;
  EXPECT_EQ(0, drawn[moves[1].move]);
  EXPECT_NEAR(1000, drawn[moves[0].move], 150);
  EXPECT_NEAR(3000, drawn[moves[2].move], 150);

  // The seed decides the draws.
  std::mt19937_64 first(42), second(42);
  const std::vector<BookMove> even = weighted({1, 1, 1, 1});
  std::vector<Move> firstDraws, secondDraws;
  for (int draw = 0; draw < 50; ++draw) {
    firstDraws.push_back(chooseBookMove(even, false, first).move);
    secondDraws.push_back(chooseBookMove(even, false, second).move);
  }
  EXPECT_EQ(firstDraws, secondDraws);
  EXPECT_NE(nondeterministicSeed(), nondeterministicSeed());
}

}  // namespace
