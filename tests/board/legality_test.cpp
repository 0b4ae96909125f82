#include "board/legality.h"

#include <gtest/gtest.h>

#include "board/position.h"
#include "test_support.h"

namespace {

TEST(Legality, PseudoLegalityOfOutsideMoves) {
  struct Case {
    const char* fen;
    Move move;
    bool pseudoLegal;
    bool legal;
  } cases[] = {
      {START_FEN, makeMoveWord(E7, E5), false, false},                          // opponent's piece
      {START_FEN, makeMoveWord(E4, E5), false, false},                          // empty square
      {START_FEN, makeMoveWord(E2, E4, QUEEN), false, false},                   // promotion field off the seventh
      {START_FEN, makeMoveWord(E2, E4) | 0x12340000, true, true},               // ordering bits do not count
      {"k7/4P3/8/8/8/8/8/K7 w - - 0 1", makeMoveWord(E7, E8), false, false},    // promotion piece missing
      {"k7/4P3/8/8/8/8/8/K7 w - - 0 1", makeMoveWord(E7, E8, QUEEN), true, true},
      {"k7/4P3/8/8/8/8/8/K7 w - - 0 1", makeMoveWord(E7, E8, ROOK), true, true},
      {"k7/4P3/8/8/8/8/8/K7 w - - 0 1", makeMoveWord(E7, E8, BISHOP), true, true},
      {"k7/4P3/8/8/8/8/8/K7 w - - 0 1", makeMoveWord(E7, E8, KNIGHT), true, true},
      {"k7/4P3/8/8/8/8/8/K7 w - - 0 1", makeMoveWord(E7, E8, KING), false, false},
      {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", makeMoveWord(E1, G1), true, true},
      {"4k3/8/8/8/8/8/8/4K2R w - - 0 1", makeMoveWord(E1, G1), false, false},   // no right
      {"4k3/8/8/8/8/8/8/4KB1R w K - 0 1", makeMoveWord(E1, G1), false, false},  // f1 occupied
      {"4k3/8/8/8/8/8/6b1/4K2R w K - 0 1", makeMoveWord(E1, G1), true, false},  // f1 attacked
      {"4k3/8/8/8/8/8/8/r3K2R w K - 0 1", makeMoveWord(E1, G1), true, false},   // e1 attacked
      {"4k1r1/8/8/8/8/8/8/4K2R w K - 0 1", makeMoveWord(E1, G1), true, false},  // g1 attacked
      // En passant that takes both pawns off the king's rank.
      {"8/8/8/K2pP2r/8/8/8/7k w - d6 0 1", makeMoveWord(E5, D6), true, false},
      {"8/8/8/K2pP3/8/8/8/7k w - d6 0 1", makeMoveWord(E5, D6), true, true},
  };
  for (const Case& c : cases) {
    auto context = contextFromFen(c.fen);
    EXPECT_EQ(c.pseudoLegal, isPseudoLegalMove(context->position, c.move)) << c.fen << " " << c.move;
    EXPECT_EQ(c.legal, isLegalMove(context->position, c.move)) << c.fen << " " << c.move;
  }
}

TEST(Legality, AttackTestSeesEveryKindOfPiece) {
  auto context = contextFromFen("4k3/8/8/3p4/8/7n/8/R3K2B w - - 0 1");
  const Position& position = context->position;
  EXPECT_TRUE(isSquareAttacked(position, C4, BLACK, position.allPieces));   // pawn d5
  EXPECT_TRUE(isSquareAttacked(position, G1, BLACK, position.allPieces));   // knight h3
  EXPECT_TRUE(isSquareAttacked(position, D8, BLACK, position.allPieces));   // king e8
  EXPECT_TRUE(isSquareAttacked(position, A8, WHITE, position.allPieces));   // rook a1
  EXPECT_TRUE(isSquareAttacked(position, D5, WHITE, position.allPieces));   // bishop h1 through the empty diagonal
  EXPECT_FALSE(isSquareAttacked(position, C6, WHITE, position.allPieces));  // behind the pawn on d5
  EXPECT_FALSE(isSquareAttacked(position, D4, BLACK, position.allPieces));  // pawns do not attack straight ahead
}

}  // namespace

#include <fstream>
#include <string>

#include "board/make_move.h"
#include "movegen/move_picker.h"

namespace {

// The check test before a move must agree with making it and looking, for every
// legal move of every perft-suite position (direct, discovered, castling rook,
// en passant and promotion checks all occur there).
TEST(Legality, GivesCheckAgreesWithMakingTheMove) {
  std::ifstream suite(std::string(VORANTIS_TEST_DATA_DIR) + "/perftsuite.epd");
  std::string line;
  int checks = 0;
  while (std::getline(suite, line)) {
    auto context = contextFromFen(line.substr(0, line.find(';')));
    MoveList list;
    getLegalMoves(*context, list);
    for (int i = 0; i < list.numberOfMoves; ++i) {
      const Move move = list.moves[i] & 0xFFFF;
      const bool predicted = moveGivesCheck(context->position, move);
      const int mover = context->position.activeColour;
      makeMove(*context, move);
      const bool actual = isSquareAttacked(context->position, context->position.kingSquare[1 - mover], mover,
                                           context->position.allPieces);
      unmakeMove(*context);
      ASSERT_EQ(actual, predicted) << line << " move " << move;
      checks += actual;
    }
  }
  EXPECT_GT(checks, 100);
}

}  // namespace
