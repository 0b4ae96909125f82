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
#include <vector>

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

namespace {

// Every pseudo-legal move of the position, by trying every move word.
int pseudoLegalMoves(const Position& position, Move* moves) {
  int count = 0;
  for (Square from = A1; from <= H8; ++from) {
    for (Square to = A1; to <= H8; ++to) {
      for (Piece promotion : {0, QUEEN, ROOK, BISHOP, KNIGHT}) {
        const Move move = makeMoveWord(from, to, promotion);
        if (isPseudoLegalMove(position, move)) moves[count++] = move;
      }
    }
  }
  return count;
}

// The narrow tests after a made move, and the check test before it, must agree with
// full attack tests, for every pseudo-legal move (illegal ones too) of every
// perft-suite position and of every position one legal move deeper, and of a few
// with discovered checks, which the suite lacks.
void expectNarrowTestsAgree(SearchContext& context, int& exposures, int& checks) {
  const Position& position = context.position;
  const int mover = position.activeColour;
  const bool inCheck = sideToMoveInCheck(position);
  Move moves[512];
  const int count = pseudoLegalMoves(position, moves);
  for (int i = 0; i < count; ++i) {
    const Move move = moves[i];
    const MadeMoveTests tests = madeMoveTests(position, move, inCheck);
    const bool predictedCheck = moveGivesCheck(position, move);
    makeMove(context, move);
    const bool exposed = isSquareAttacked(position, position.kingSquare[mover], 1 - mover, position.allPieces);
    const bool check = isSquareAttacked(position, position.kingSquare[1 - mover], mover, position.allPieces);
    ASSERT_EQ(exposed, leavesKingAttacked(position, mover, moveFrom(move), tests)) << move;
    ASSERT_EQ(check, givesCheckAfterMove(position, mover, move, tests)) << move;
    // The check test before the move ignores the kings' own reach.
    const bool kingsTouch = bitboards.squareDistance[position.kingSquare[WHITE]][position.kingSquare[BLACK]] == 1;
    if (!kingsTouch) {
      ASSERT_EQ(check, predictedCheck) << move;
    }
    exposures += exposed && tests.lineLegality;
    checks += check && tests.lineCheck;
    unmakeMove(context);
  }
}

TEST(Legality, NarrowTestsAfterAMoveAgreeWithFullAttackTests) {
  std::vector<std::string> fens = {
      "4k3/8/8/8/4N3/8/8/4R2K w - - 0 1",          // knight off the rook's file
      "7k/8/8/8/3R4/8/1Q6/K7 w - - 0 1",           // rook off the queen's diagonal
      "3k4/8/8/2n1n3/3P4/8/8/K2R4 w - - 0 1",      // pawn captures off the rook's file
      "1n6/R1P4k/8/8/8/8/8/4K3 w - - 0 1",         // promotions off the rook's rank
      "7k/8/8/8/3K4/8/1B6/8 w - - 0 1",            // the king itself uncovering the bishop
      "4k3/4r3/8/8/8/8/4Q3/4K3 b - - 0 1",         // a rook pinned on its file
      "4k3/5n2/8/7B/8/8/8/4K3 b - - 0 1",          // a knight pinned on a diagonal
      "8/8/8/1k1pP2R/8/8/8/4K3 w - d6 0 1",        // en passant opening the rank
      "5k2/8/8/8/8/8/8/4K2R w K - 0 1",            // castling rook's check
  };
  std::ifstream suite(std::string(VORANTIS_TEST_DATA_DIR) + "/perftsuite.epd");
  for (std::string line; std::getline(suite, line);) fens.push_back(line.substr(0, line.find(';')));
  int exposures = 0, checks = 0;
  for (const std::string& fen : fens) {
    auto context = contextFromFen(fen);
    SCOPED_TRACE(fen);
    expectNarrowTestsAgree(*context, exposures, checks);
    MoveList list;
    getLegalMoves(*context, list);
    for (int i = 0; i < list.numberOfMoves; ++i) {
      makeMove(*context, list.moves[i] & 0xFFFF);
      expectNarrowTestsAgree(*context, exposures, checks);
      unmakeMove(*context);
    }
  }
  EXPECT_GT(exposures, 100);
  EXPECT_GT(checks, 100);
}

}  // namespace
