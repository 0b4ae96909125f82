#include "tools/polyglot_book.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "board/make_move.h"
#include "board/move_text.h"
#include "board/position.h"
#include "protocol/uci_text.h"
#include "test_support.h"

namespace {

// The position after the moves (coordinate text) from the start.
std::unique_ptr<SearchContext> afterMoves(const std::string& moves) {
  auto context = contextFromFen(START_FEN);
  std::size_t cursor = 0;
  for (std::string token = nextToken(moves, cursor); !token.empty(); token = nextToken(moves, cursor)) {
    context->ply = 0;
    makeMove(*context, parseCoordinateMove(token));
  }
  return context;
}

// The published test positions of the key scheme, with their FEN and key. The
// last one's rook goes to a3, as its published FEN and key have it. After 1. e4
// no black pawn can take on e3, so the square does not count; after 3. c4 the
// pawn on b4 can take on c3, so it does.
TEST(PolyglotBook, KeysOfThePublishedTestPositions) {
  struct Case {
    const char* moves;
    const char* fen;
    std::uint64_t key;
  };
  const Case cases[] = {
      {"", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0x463b96181691fc9cULL},
      {"e2e4", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", 0x823c9b50fd114196ULL},
      {"e2e4 d7d5", "rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2", 0x0756b94461c50fb0ULL},
      {"e2e4 d7d5 e4e5", "rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0 2", 0x662fafb965db29d4ULL},
      {"e2e4 d7d5 e4e5 f7f5", "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
       0x22a48b5a8e47ff78ULL},
      {"e2e4 d7d5 e4e5 f7f5 e1e2", "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPPKPPP/RNBQ1BNR b kq - 0 3",
       0x652a607ca3f242c1ULL},
      {"e2e4 d7d5 e4e5 f7f5 e1e2 e8f7", "rnbq1bnr/ppp1pkpp/8/3pPp2/8/8/PPPPKPPP/RNBQ1BNR w - - 0 4",
       0x00fdd303c946bdd9ULL},
      {"a2a4 b7b5 h2h4 b5b4 c2c4", "rnbqkbnr/p1pppppp/8/8/PpP4P/8/1P1PPPP1/RNBQKBNR b KQkq c3 0 3",
       0x3c8123ea7b067637ULL},
      {"a2a4 b7b5 h2h4 b5b4 c2c4 b4c3 a1a3", "rnbqkbnr/p1pppppp/8/8/P6P/R1p5/1P1PPPP1/1NBQKBNR b Kkq - 0 4",
       0x5c3f9b829b279560ULL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.moves);
    EXPECT_EQ(c.key, polyglotKey(afterMoves(c.moves)->position));
    EXPECT_EQ(c.key, polyglotKey(contextFromFen(c.fen)->position));
  }
}

std::uint16_t bookWord(Square from, Square to, int promotion = 0) {
  return static_cast<std::uint16_t>(to | from << 6 | promotion << 12);
}

// Castling is the king taking its own rook in the book; promotions name the piece
// by 1 to 4.
TEST(PolyglotBook, BookMovesBecomeTheEnginesMoveWords) {
  const char* castlings = "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1";
  const char* blackCastlings = "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R b KQkq - 0 1";
  const char* promotions = "1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1";
  struct Case {
    const char* fen;
    std::uint16_t bookMove;
    const char* expected;
  };
  const Case cases[] = {
      {castlings, bookWord(E1, H1), "e1g1"},
      {castlings, bookWord(E1, A1), "e1c1"},
      {blackCastlings, bookWord(E8, H8), "e8g8"},
      {blackCastlings, bookWord(E8, A8), "e8c8"},
      {castlings, bookWord(E1, F1), "e1f1"},  // a plain king move stays
      {castlings, bookWord(H1, G1), "h1g1"},
      {promotions, bookWord(A7, A8, 4), "a7a8q"},
      {promotions, bookWord(A7, B8, 3), "a7b8r"},
      {promotions, bookWord(A7, A8, 2), "a7a8b"},
      {promotions, bookWord(A7, A8, 1), "a7a8n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fen) + " " + c.expected);
    EXPECT_EQ(c.expected, formatMove(polyglotMove(contextFromFen(c.fen)->position, c.bookMove)));
  }
  for (int code : {5, 6, 7}) {
    EXPECT_EQ(NO_MOVE, polyglotMove(contextFromFen(promotions)->position, bookWord(A7, A8, code))) << code;
  }
}

TEST(PolyglotBook, EntriesAreBigEndian) {
  const unsigned char bytes[16] = {0x46, 0x3b, 0x96, 0x18, 0x16, 0x91, 0xfc, 0x9c,
                                   0x03, 0x1c, 0x00, 0x06, 0x12, 0x34, 0x56, 0x78};
  const PolyglotEntry entry = decodePolyglotEntry(bytes);
  EXPECT_EQ(0x463b96181691fc9cULL, entry.key);
  EXPECT_EQ(bookWord(E2, E4), entry.move);
  EXPECT_EQ(6, entry.weight);
  EXPECT_EQ(0x12345678u, entry.learn);
}

}  // namespace
