/*
 * Builds opening books from PGN games and checks the recorded moves, the bytes on disk, the log
 * and the limits of the counters. A game's moves go through buildBook into a position file and a
 * move file; the tests read them back by position key, following the chained records. The open
 * files and record counters live in the global bookBuilder, so a test calls resetBookIndex before
 * building and closeBookFiles before it looks at the raw files. Scratch directories keep the book
 * files and logs of the tests apart.
 */
#include "tools/book_builder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

#include "base/output.h"
#include "board/make_move.h"
#include "board/position.h"
#include "tools/game.h"
#include "tools/pgn_reader.h"
#include "test_support.h"

namespace {

// A relative path lands in the scratch directory. The stream closes on return, so the text is
// complete before buildBook opens it.
void writeTextFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary);
  out << content;
}

// The key of the position after the moves.
std::uint64_t keyOfPosition(const std::string& pgnMoves) {
  Game game;
  EXPECT_EQ(0, parseGame(("[Event \"x\"]\n\n" + pgnMoves).c_str(), game));
  auto context = contextFromFen(START_FEN);
  for (const GameMove* node = game.firstMove; node != nullptr; node = node->next) {
    // A node holds the position before its move, so it is loaded and the move is then made on it;
    // after the last node the context stands behind the final move. With ply set back to 0 a long
    // game does not run deeper into the context.
    context->position = node->position;
    context->ply = 0;
    makeMove(*context, gameMoveWord(*node));
  }
  // The nodes are read only before this call, and the key comes from the context, which has its
  // own copy of the position.
  resetGame(game);
  return context->position.hashKey;
}

// The moves recorded for a position: (move, count, score) in chain order.
struct BookEntry {
  Move move;
  int count;
  int score;
  bool operator==(const BookEntry&) const = default;
};

// Walks the position's chain of move records by byte offset until -1. A position that is not in
// the book gives an empty list, the same as one without moves.
std::vector<BookEntry> bookMoves(std::uint64_t key) {
  std::vector<BookEntry> entries;
  const std::int32_t position = findBookPosition(key);
  if (position == -1) return entries;
  for (std::int32_t offset = readBookPosition(position).firstMoveRecord; offset != -1;) {
    const BookMoveRecord record = readBookMove(offset);
    entries.push_back({record.move, record.count, record.score});
    offset = record.next;
  }
  return entries;
}

std::uint64_t startKey() { return contextFromFen(START_FEN)->position.hashKey; }

TEST(BookBuilder, MovesAreCountedAndScoredForTheSideThatPlayedThem) {
  initializeEngineForTests();
  ScopedTempDirectory directory;
  ASSERT_EQ(0, resetBookIndex());
  buildBook(VORANTIS_TEST_DATA_DIR "/book_games.pgn");

  const Move e4 = makeMoveWord(E2, E4), d4 = makeMoveWord(D2, D4);
  // Won, lost, drawn and won again by the side that played 1. e4; the unfinished
  // game with 1. d4 and the set-up game add nothing.
  EXPECT_EQ((std::vector<BookEntry>{{e4, 4, 1}}), bookMoves(startKey()));
  // Seen from Black the same four results add up to -1: the drawn game went 1... c5 and scores 0,
  // the other three went 1... e5 and give -1, +1 and -1.
  EXPECT_EQ((std::vector<BookEntry>{{makeMoveWord(E7, E5), 3, -1}, {makeMoveWord(C7, C5), 1, 0}}),
            bookMoves(keyOfPosition("1. e4")));
  EXPECT_TRUE(bookMoves(keyOfPosition("1. d4")).empty());
  EXPECT_EQ(-1, findBookMove(startKey(), d4));
  EXPECT_EQ(3, bookBuilder.nextMoveRecord);
  closeBookFiles();

  // The files: 10007 buckets and no overflow; three move records in order of appearance.
  const std::string positions = readFile(BOOK_POSITION_FILE_NAME);
  const std::string moves = readFile(BOOK_MOVE_FILE_NAME);
  ASSERT_EQ(10007u * 16, positions.size());
  ASSERT_EQ(3u * 16, moves.size());
  // Through unsigned char a stored 0xFF compares as 255; a plain char may be signed and would give
  // -1.
  const auto byte = [](const std::string& bytes, std::size_t at) { return static_cast<unsigned char>(bytes[at]); };
  // First move record: e2e4 (1804 = 0x070C), count 4, score 1, reserved zero, next -1.
  const unsigned char e4Record[16] = {0x0C, 0x07, 4, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(e4Record[i], byte(moves, i)) << i;
  // Second: e7e5 with score -1 (0xFFFF), linked to the third record at byte 32.
  EXPECT_EQ(0xFF, byte(moves, 16 + 4));
  EXPECT_EQ(0xFF, byte(moves, 16 + 5));
  EXPECT_EQ(32, byte(moves, 16 + 12));
  EXPECT_EQ(0, byte(moves, 16 + 13));
  // The bucket of the start position holds its key and points at move record 0.
  const std::uint64_t key = startKey();
  const std::size_t bucket = static_cast<std::size_t>(key % 10007) * 16;
  std::uint64_t stored = 0;
  // The key is stored lowest byte first, so reading from byte 7 down to 0 puts it together again.
  for (int i = 7; i >= 0; --i) stored = stored << 8 | byte(positions, bucket + static_cast<std::size_t>(i));
  EXPECT_EQ(key, stored);
  // Bytes 8 to 11 are the link to the next position record, -1 for none; bytes 12 to 15 are the
  // offset of the first move record.
  for (int i = 8; i < 12; ++i) EXPECT_EQ(0xFF, byte(positions, bucket + static_cast<std::size_t>(i)));
  for (int i = 12; i < 16; ++i) EXPECT_EQ(0, byte(positions, bucket + static_cast<std::size_t>(i)));
}

TEST(BookBuilder, UnusableGamesAreSkippedWithAMessage) {
  initializeEngineForTests();
  ScopedTempDirectory directory;
  ASSERT_EQ(0, resetBookIndex());
  buildBook(VORANTIS_TEST_DATA_DIR "/book_games.pgn");
  closeBookFiles();
  // Protocol mode: diagnostics and log messages both go to the log.
  setProtocolMode(true);
  const std::string log = readFile("vorantis.log");
  EXPECT_NE(std::string::npos, log.find("Processing book file '" VORANTIS_TEST_DATA_DIR "/book_games.pgn' [6 game(s)]\n"));
  // The line with a game's number comes before any line that skips it, so the log shows which game
  // was left out.
  EXPECT_NE(std::string::npos, log.find("Processing book game #1.\nProcessing book game #2.\n"));
  EXPECT_NE(std::string::npos, log.find("Processing book game #5.\nSkipping book game Unfinished-Game.\n"));
  EXPECT_NE(std::string::npos, log.find("Processing book game #6.\nSkipping book game Set-Up.\n"));

  // A file that cannot be opened builds nothing and says nothing.
  ASSERT_EQ(0, resetBookIndex());
  buildBook("missing.pgn");
  EXPECT_EQ(0, bookBuilder.nextMoveRecord);
  closeBookFiles();
  // Comparing the whole log shows that the missing file added no line at all.
  EXPECT_EQ(log, readFile("vorantis.log"));
}

TEST(BookBuilder, OnlyTheFirstFiftyPliesCountAndRepetitionsCountEachTime) {
  initializeEngineForTests();
  ScopedTempDirectory directory;
  std::string moves;
  // The knights return to the initial position every four plies, so the same four positions repeat
  // and must be found again by key, not stored anew.
  for (int cycle = 0; cycle < 18; ++cycle) moves += "Nf3 Nf6 Ng1 Ng8 ";  // 72 plies
  writeTextFile("shuffle.pgn", "[Result \"1/2-1/2\"]\n\n" + moves + "1/2-1/2\n");
  ASSERT_EQ(0, resetBookIndex());
  buildBook("shuffle.pgn");
  // Plies 1, 5, ..., 49 start from the initial position: 13 times; Ng1 and Ng8
  // come 12 times each within the first 50 plies.
  EXPECT_EQ((std::vector<BookEntry>{{makeMoveWord(G1, F3), 13, 0}}), bookMoves(startKey()));
  EXPECT_EQ((std::vector<BookEntry>{{makeMoveWord(G8, F6), 13, 0}}), bookMoves(keyOfPosition("Nf3")));
  EXPECT_EQ((std::vector<BookEntry>{{makeMoveWord(F3, G1), 12, 0}}), bookMoves(keyOfPosition("Nf3 Nf6")));
  EXPECT_EQ((std::vector<BookEntry>{{makeMoveWord(F6, G8), 12, 0}}), bookMoves(keyOfPosition("Nf3 Nf6 Ng1")));
  // Fifty counted plies share four records, as a repeated move raises its count instead of adding
  // a record.
  EXPECT_EQ(4, bookBuilder.nextMoveRecord);
  closeBookFiles();
}

TEST(BookBuilder, PositionsOfOneBucketChainIntoTheOverflowRecords) {
  initializeEngineForTests();
  ScopedTempDirectory directory;
  const std::uint64_t first = keyOfPosition("1. Nh3 h6");
  const std::uint64_t second = keyOfPosition("1. b4 d5");
  ASSERT_NE(first, second);
  // The bucket is the key modulo 10007, so this pair collides only with the present hash keys. If
  // those change, the test stops here and another pair has to be found.
  ASSERT_EQ(first % 10007, second % 10007) << "the two positions no longer share a bucket";
  // The positions on the way must stay out of the tested buckets, or they would take overflow
  // records too and shift the offsets expected below.
  for (const char* other : {"1. Nh3", "1. b4"}) {
    ASSERT_NE(first % 10007, keyOfPosition(other) % 10007);
    ASSERT_NE(startKey() % 10007, keyOfPosition(other) % 10007);
  }
  writeTextFile("collide.pgn", "[Result \"1-0\"]\n\n1. Nh3 h6 2. Nf4 1-0\n\n[Result \"0-1\"]\n\n1. b4 d5 2. a3 0-1\n");
  ASSERT_EQ(0, resetBookIndex());
  buildBook("collide.pgn");
  // Offsets are in bytes with 16 per record. The first key takes the bucket itself; the second
  // goes to the first overflow record, right behind the buckets at 10007 * 16 = 160112.
  const std::int32_t bucket = static_cast<std::int32_t>(first % 10007) * 16;
  EXPECT_EQ(bucket, findBookPosition(first));
  EXPECT_EQ(10007 * 16, findBookPosition(second));
  EXPECT_EQ(10007 * 16, readBookPosition(bucket).next);
  EXPECT_EQ(-1, readBookPosition(10007 * 16).next);
  EXPECT_EQ(10008, bookBuilder.nextOverflowRecord);
  EXPECT_EQ((std::vector<BookEntry>{{makeMoveWord(G1, H3), 1, 1}, {makeMoveWord(B2, B4), 1, -1}}),
            bookMoves(startKey()));
  EXPECT_EQ((std::vector<BookEntry>{{makeMoveWord(H3, F4), 1, 1}}), bookMoves(first));
  EXPECT_EQ((std::vector<BookEntry>{{makeMoveWord(A2, A3), 1, -1}}), bookMoves(second));

  // Further keys of the same bucket go to the end of the chain.
  const std::uint64_t third = second + 10007ull * 3;
  appendBookMove(third, {static_cast<std::uint16_t>(makeMoveWord(E2, E4)), 1, 0, -1});
  EXPECT_EQ(10008 * 16, findBookPosition(third));
  EXPECT_EQ(10008 * 16, readBookPosition(10007 * 16).next);
  const BookPositionRecord stored = readBookPosition(10008 * 16);
  EXPECT_EQ(static_cast<std::uint32_t>(third), stored.keyLow);
  EXPECT_EQ(static_cast<std::uint32_t>(third >> 32), stored.keyHigh);
  EXPECT_EQ(-1, stored.next);
  // firstMoveRecord is a byte offset, so dividing by 16 gives the index, which must be that of the
  // record just appended.
  EXPECT_EQ(bookBuilder.nextMoveRecord - 1, stored.firstMoveRecord / 16);
  closeBookFiles();
}

// Runs 70000 wins through addBookMove directly, enough to pass both the count limit of 65535 and
// the score limit of 32767.
TEST(BookBuilder, CountsAndScoresSaturateInsteadOfWrapping) {
  initializeEngineForTests();
  ScopedTempDirectory directory;
  ASSERT_EQ(0, resetBookIndex());
  auto context = contextFromFen(START_FEN);
  const Position& white = context->position;
  // The position after 1. e4 with Black to move, so a White win counts against the move e5 and
  // drives its score down to -32767.
  auto blackContext = contextFromFen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
  const Position& black = blackContext->position;
  const Move e4 = makeMoveWord(E2, E4), e5 = makeMoveWord(E7, E5);
  for (int game = 0; game < 70000; ++game) {
    addBookMove(e4, white, BOOK_WHITE_WON);
    addBookMove(e5, black, BOOK_WHITE_WON);
  }
  EXPECT_EQ((std::vector<BookEntry>{{e4, 65535, 32767}}), bookMoves(white.hashKey));
  EXPECT_EQ((std::vector<BookEntry>{{e5, 65535, -32767}}), bookMoves(black.hashKey));
  // Saturated scores still move back when the results turn.
  addBookMove(e4, white, BOOK_BLACK_WON);
  addBookMove(e5, black, BOOK_DRAW);
  // The lost game takes one point off White's score while the count stays at its limit. The draw
  // changes neither number for Black.
  EXPECT_EQ((std::vector<BookEntry>{{e4, 65535, 32766}}), bookMoves(white.hashKey));
  EXPECT_EQ((std::vector<BookEntry>{{e5, 65535, -32767}}), bookMoves(black.hashKey));
  closeBookFiles();
}

TEST(BookBuilder, ResettingStartsAnEmptyBook) {
  initializeEngineForTests();
  ScopedTempDirectory directory;
  ASSERT_EQ(0, resetBookIndex());
  buildBook(VORANTIS_TEST_DATA_DIR "/book_games.pgn");
  ASSERT_EQ(0, resetBookIndex());
  EXPECT_EQ(0, bookBuilder.nextMoveRecord);
  // Overflow records are numbered on from the 10007 buckets, so this is the index of an overflow
  // area with nothing in it.
  EXPECT_EQ(10007, bookBuilder.nextOverflowRecord);
  EXPECT_EQ(-1, findBookPosition(startKey()));
  closeBookFiles();
  // The book built before had move records, so a size of zero shows that the reset also emptied
  // the file on disk.
  EXPECT_EQ(0u, readFile(BOOK_MOVE_FILE_NAME).size());
  // Without open files nothing is built and nothing breaks.
  buildBook(VORANTIS_TEST_DATA_DIR "/book_games.pgn");
  EXPECT_EQ(-1, findBookPosition(startKey()));
}

}  // namespace
