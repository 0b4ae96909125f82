#include "board/castling.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/fen.h"
#include "board/legality.h"
#include "board/make_move.h"
#include "board/move_text.h"
#include "board/position.h"
#include "board/zobrist.h"
#include "movegen/legal_moves.h"
#include "test_support.h"

namespace {

std::string fenOf(const Position& position) {
  char buffer[256];
  writeFen(position, buffer);
  return buffer;
}

std::string castlingFieldOf(const Position& position) {
  const std::string fen = fenOf(position);
  const std::size_t first = fen.find(' ', fen.find(' ') + 1) + 1;
  return fen.substr(first, fen.find(' ', first) - first);
}

// A Chess960 FEN's castling field in either form, as the position written back in
// X-FEN: K, Q, k, q for the outermost rook on its side, a file letter for another.
TEST(Chess960Fen, BothFormsReadAndXFenIsWritten) {
  struct Case {
    const char* fen;
    const char* written;
  } cases[] = {
      {"rk4r1/pppppppp/8/8/8/8/PPPPPPPP/RK4R1 w GAga - 0 1", "KQkq"},
      {"rk4r1/pppppppp/8/8/8/8/PPPPPPPP/RK4R1 w KQkq - 0 1", "KQkq"},
      {"rr2k2r/pppppppp/8/8/8/8/PPPPPPPP/RR2K2R w HBhb - 0 1", "KBkb"},
      {"rr2k2r/pppppppp/8/8/8/8/PPPPPPPP/RR2K2R w KBkb - 0 1", "KBkb"},
      {"rr2k2r/pppppppp/8/8/8/8/PPPPPPPP/RR2K2R w HAha - 0 1", "KQkq"},
      {"rr2k2r/pppppppp/8/8/8/8/PPPPPPPP/RR2K2R w Qk - 0 1", "Qk"},
      {"1r2kr2/pppppppp/8/8/8/8/PPPPPPPP/1R2KR2 w FBfb - 0 1", "KQkq"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1", "KQkq"},
      // Letters that name no rook beside a king on its back rank give no right.
      {"4k3/8/8/8/8/8/8/R3K3 w KQ - 0 1", "Q"},
      {"4k3/8/8/8/8/8/8/4K2R w AK - 0 1", "K"},
      {"4k3/8/8/8/8/8/4K3/R6R w KQ - 0 1", "-"},
      {"4k3/8/8/8/8/8/8/R1K1K2R w KQ - 0 1", "-"},  // of two kings neither castles
      {"4k2r/8/8/8/8/8/8/4K2R w h - 0 1", "k"},
      {"4k2r/8/8/8/8/8/8/4K2R w E - 0 1", "-"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fen);
    auto context = contextFromFen(c.fen, true);
    EXPECT_EQ(c.written, castlingFieldOf(context->position));
    // The written text reads back into the same position.
    const std::string written = fenOf(context->position);
    auto again = contextFromFen(written, true);
    EXPECT_EQ(written, fenOf(again->position));
    EXPECT_EQ(0, std::memcmp(&context->position, &again->position, sizeof(Position)));
  }
  // The standard start position writes as it always does.
  EXPECT_EQ(START_FEN, fenOf(contextFromFen(START_FEN, true)->position));
}

// Without UCI_Chess960 the castling field reads as it always has: file letters are
// no castling rights.
TEST(Chess960Fen, FileLettersAreNoStandardFen) {
  Position position{};
  EXPECT_EQ(-1, readFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1", position));
  EXPECT_EQ(0, readFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1", position, true));
  EXPECT_EQ(-1, readFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkqX - 0 1", position, true));
  EXPECT_EQ(-1, readFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQ", position, true));
}

// Every legal move of castling-rich positions and every reply to it, made and taken
// back: the derived fields equal those computed from scratch, the make stores the key
// keyAfterMove gives, and the unmake brings back every byte.
void expectExactMakesBelow(SearchContext& context, int depth) {
  Move moves[MAX_MOVES];
  const int count = generateLegalMoves(context.position, moves);
  for (int i = 0; i < count; ++i) {
    SCOPED_TRACE(formatMove(moves[i]));
    const Position before = context.position;
    const std::uint64_t key = keyAfterMove(context.position, moves[i]);
    EXPECT_EQ(0, makeMove(context, moves[i]));
    Position expected = context.position;
    completePosition(expected);
    expected.castling = context.position.castling;  // the game's setup stays, rights lost or not
    EXPECT_EQ(0, std::memcmp(&expected, &context.position, sizeof(Position)));
    EXPECT_EQ(key, context.position.hashKey);
    EXPECT_EQ(computeHashKey(context.position), context.position.hashKey);
    if (depth > 1) expectExactMakesBelow(context, depth - 1);
    unmakeMove(context);
    EXPECT_EQ(0, std::memcmp(&before, &context.position, sizeof(Position)));
  }
}

TEST(Chess960Make, EveryMoveAndReplyKeepsTheDerivedFieldsAndIsTakenBackExactly) {
  for (const char* fen : {"2rk3r/p6p/8/8/8/8/P6P/2RK3R w HChc - 0 1", "r5kr/p6p/8/8/8/8/P6P/R5KR w HAha - 0 1",
                          "r3kr2/8/8/8/8/8/8/R3KR2 w FAfa - 0 1", "r3k1r1/8/8/8/8/8/8/R3K1R1 w GAga - 0 1",
                          "rk5r/8/8/8/8/8/8/RK5R b HAha - 0 1", "4k3/8/8/8/8/8/8/qRK4R w HB - 0 1",
                          "r3k1r1/1pp1bppp/p1n2n2/3qp3/3P4/1QN1PN2/PPP1BPPP/R3K1R1 b GAga - 0 1"}) {
    SCOPED_TRACE(fen);
    auto context = contextFromFen(fen, true);
    expectExactMakesBelow(*context, 2);
  }
}

// Castling, and every move from or to a castling square, ends the rights it should.
TEST(Chess960Make, RightsEndWithTheirKingAndRook) {
  struct Case {
    const char* fen;
    const char* moves;
    const char* written;
  } cases[] = {
      {"rk4r1/pppppppp/8/8/8/8/PPPPPPPP/RK4R1 w GAga - 0 1", "b1g1", "kq"},  // castling: both of the side
      {"rk4r1/8/8/8/8/8/8/RK4R1 w GAga - 0 1", "g1g8", "Qq"},       // the rook leaves and takes a rook
      {"rk4r1/8/8/8/8/8/8/RK4R1 w GAga - 0 1", "a1a2 b8c8", "K"},   // a rook, then a king
      {"rr2k2r/8/8/8/8/8/8/RR2K2R w KBkb - 0 1", "a1a2", "KQkb"},   // no right ends; b1's rook is outermost now
      {"rr2k2r/8/8/8/8/8/8/RR2K2R w KBkb - 0 1", "b1b8", "Kk"},     // the inner rooks take each other
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.fen) + " " + c.moves);
    auto context = contextFromFen(c.fen, true);
    std::string moves = c.moves;
    for (std::size_t at = 0; at < moves.size(); at += 5) {
      const Move move = parseCoordinateMove(moves.substr(at, 4));
      ASSERT_TRUE(isLegalMove(context->position, move));
      makeMove(*context, move);
    }
    EXPECT_EQ(c.written, castlingFieldOf(context->position));
  }
}

// The make reports a castling king that starts on or crosses an attacked square, as
// in the standard game; its destination is the caller's test.
TEST(Chess960Make, CastlingFromOrThroughAttackIsReported) {
  struct Case {
    const char* fen;
    const char* move;
    int expected;
  } cases[] = {
      {"3k4/8/8/8/8/8/8/RK5R w HA - 0 1", "b1h1", 0},
      {"3kr3/8/8/8/8/8/8/RK5R w HA - 0 1", "b1h1", 1},   // e1 crossed
      {"1r1k4/8/8/8/8/8/8/RK5R w HA - 0 1", "b1h1", 1},  // the king's own square
      {"3k2r1/8/8/8/8/8/8/RK5R w HA - 0 1", "b1h1", 0},  // only g1, its destination
      {"3r2k1/8/8/8/8/8/8/RK5R w HA - 0 1", "b1a1", 0},  // only d1, the rook's destination
  };
  for (const auto& c : cases) {
    auto context = contextFromFen(c.fen, true);
    EXPECT_EQ(c.expected, makeMove(*context, parseCoordinateMove(c.move))) << c.fen << " " << c.move;
  }
}

}  // namespace
