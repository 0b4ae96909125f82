#include "eval/pieces.h"

#include <gtest/gtest.h>

#include "eval/eval_test_support.h"

namespace {

using eval_test::positionFromFen;
using eval_test::preparedScratch;

struct Score {
  int opening;
  int endgame;
};

// The term of one piece alone, of the kind given, for its colour.
Score pieceTerm(const char* fen, Piece kind, Square square) {
  const Position position = positionFromFen(fen);
  EXPECT_EQ(kindOf(position.board[square]), kind);
  EvaluationScratch scratch = preparedScratch(position);
  evaluatePieces(position, scratch, bitboards.squareBit[square]);
  const int colour = colourOf(position.board[square]);
  EXPECT_EQ(scratch.openingScore[1 - colour], 0);
  EXPECT_EQ(scratch.endgameScore[1 - colour], 0);
  return {scratch.openingScore[colour], scratch.endgameScore[colour]};
}

struct PieceCase {
  const char* fen;
  Piece kind;
  Square square;
  int opening;
  int endgame;
  const char* what;
};

TEST(PieceTerms, Cases) {
  const PieceCase cases[] = {
      // Rook h1 shut in by its king on g1 and the h2 pawn: mobility 0 (-14/-28), trapped -48.
      {"6kr/6pp/8/8/8/8/6PP/6KR w - - 0 1", ROOK, H1, -14 - 48, -28 - 48, "rook trapped by the king"},
      {"6kr/6pp/8/8/8/8/7P/4K1NR w - - 0 1", ROOK, H1, -14 - 12, -28 - 12, "rook trapped by a knight"},
      {"6kr/6pp/8/8/8/8/7P/4K2R w - - 0 1", ROOK, H1, 4 - 14, 8 - 28, "two free squares: not trapped"},
      // Mirror for Black.
      {"6kr/6pp/8/8/8/8/6PP/6KR b - - 0 1", ROOK, H8, -14 - 48, -28 - 48, "black rook trapped"},
      // Rook e1 on the open e-file with the enemy king on it and its safety evaluated:
      // mobility 13 (+12/+24), open +20/+20, king file +20, no enemy rook +15/+30.
      {"4k3/pppp1ppp/8/8/Q7/8/PPPP1PPP/4R2K w - - 0 1", ROOK, E1, 12 + 20 + 20 + 15, 24 + 20 + 30,
       "open file facing the king"},
      {"4k3/pppp1ppp/8/8/N7/8/PPPP1PPP/4R2K w - - 0 1", ROOK, E1, 12 + 20 + 15, 24 + 20 + 30,
       "open file, king safety not evaluated"},
      {"3k4/pppp1ppp/8/8/Q7/8/PPPP1PPP/4R2K w - - 0 1", ROOK, E1, 12 + 20 + 10 + 15, 24 + 20 + 30,
       "open file next to the king"},
      {"4k3/pppppp1p/8/8/Q7/8/PPPP1PPP/4R2K w - - 0 1", ROOK, E1, 10 + 10 + 20 + 15, 20 + 10 + 30,
       "half-open file facing the king"},
      // Knight without a move: -16 whatever its outpost quality.
      {"4k2N/5P2/6P1/8/8/8/8/4K3 w - - 0 1", KNIGHT, H8, -16, -16, "knight with no move"},
      // Knight e5 defended by d4: quality 5 + 10 = 15, mobility 8: 1178 * 32 / 1024 - 16 = 20.
      {"4k3/8/8/4N3/3P4/8/8/4K3 w - - 0 1", KNIGHT, E5, 20, 20, "knight outpost"},
      // The same knight against a black passed a-pawn far from the white king: -(12 + 4).
      {"4k3/8/8/4N3/3P4/p7/8/4K3 w - - 0 1", KNIGHT, E5, 20, 20 - 16, "knight against a passer"},
      // Bishop c1 behind its own b2 and d2: no move (-30) and two blocked diagonals (-20).
      {"4k3/8/8/8/8/8/1P1P4/2B1K3 w - - 0 1", BISHOP, C1, -50, -50, "bishop shut in"},
      // One blocked diagonal: mobility 5, quality 5: 1074 * 25 / 1024 - 30 - 8.
      {"4k3/8/8/8/8/8/1P6/2B1K3 w - - 0 1", BISHOP, C1, -12, -12, "one blocked diagonal"},
      // Bishop b5 pinning the knight c6 to the king e8: quality 15 / 10 instead of 5 / 5.
      {"4k3/8/2n5/1B6/8/8/8/4K3 w - - 0 1", BISHOP, B5, 10, 8, "pinned knight"},
      {"5k2/8/2n5/1B6/8/8/8/4K3 w - - 0 1", BISHOP, B5, 6, 6, "no pin"},
      // Queen a4: tropism 10 - 8.
      {"4k3/pppp1ppp/8/8/Q7/8/PPPP1PPP/4R2K w - - 0 1", QUEEN, A4, 2, 2, "queen tropism"},
  };
  for (const PieceCase& c : cases) {
    SCOPED_TRACE(c.what);
    const Score score = pieceTerm(c.fen, c.kind, c.square);
    EXPECT_EQ(score.opening, c.opening);
    EXPECT_EQ(score.endgame, c.endgame);
  }
}

TEST(PieceTerms, KingAttacksAreCountedOnlyForEvaluatedKings) {
  const Position position = positionFromFen("4k3/pppp1ppp/8/8/Q7/8/PPPP1PPP/4R2K w - - 0 1");
  EvaluationScratch scratch = preparedScratch(position);
  ASSERT_TRUE(scratch.kingSafetyActive[BLACK]);
  ASSERT_FALSE(scratch.kingSafetyActive[WHITE]);
  evaluatePieces(position, scratch, bitboards.squareBit[E1]);
  EXPECT_EQ(scratch.kingAttackers[WHITE], 1);
  EXPECT_EQ(scratch.kingAttackWeight[WHITE], 40);
  evaluatePieces(position, scratch, bitboards.squareBit[A4]);  // reaches d7
  EXPECT_EQ(scratch.kingAttackers[WHITE], 2);
  EXPECT_EQ(scratch.kingAttackWeight[WHITE], 120);

  const Position withoutQueen = positionFromFen("4k3/pppp1ppp/8/8/N7/8/PPPP1PPP/4R2K w - - 0 1");
  EvaluationScratch other = preparedScratch(withoutQueen);
  evaluatePieces(withoutQueen, other, bitboards.squareBit[E1]);
  EXPECT_EQ(other.kingAttackers[WHITE], 0);
  EXPECT_EQ(other.kingAttackWeight[WHITE], 0);
}

TEST(PieceTerms, SeventhRankAndInvasion) {
  // Rook d7 with black pawns on the seventh, in the enemy half.
  const Position position = positionFromFen("6k1/p2R1ppp/8/8/8/8/5PPP/6K1 w - - 0 1");
  EvaluationScratch scratch = preparedScratch(position);
  evaluatePieces(position, scratch, bitboards.squareBit[D7]);
  EXPECT_EQ(scratch.invasionCount[WHITE], 1);
  const Position lower = positionFromFen("6k1/p4ppp/3R4/8/8/8/5PPP/6K1 w - - 0 1");
  EvaluationScratch lowerScratch = preparedScratch(lower);
  evaluatePieces(lower, lowerScratch, bitboards.squareBit[D6]);
  // Apart from mobility the two rooks differ only by the seventh-rank bonus.
  const int mobilityD7 = getNumberOfSetSquares(rookAttacks(D7, position.allPieces) & scratch.notOwnPieces[WHITE]);
  const int mobilityD6 = getNumberOfSetSquares(rookAttacks(D6, lower.allPieces) & lowerScratch.notOwnPieces[WHITE]);
  EXPECT_EQ(scratch.openingScore[WHITE] - lowerScratch.openingScore[WHITE], 20 + 2 * (mobilityD7 - mobilityD6));
  EXPECT_EQ(scratch.endgameScore[WHITE] - lowerScratch.endgameScore[WHITE], 40 + 4 * (mobilityD7 - mobilityD6));
}

TEST(PieceTerms, LoneRookInFrontOfItsPasser) {
  // Ra8 in front of a7 with the black rook behind on a1; no pawns on file b.
  const Position position = positionFromFen("R7/P5k1/8/8/8/8/6K1/r7 w - - 0 1");
  EvaluationScratch scratch = preparedScratch(position);
  evaluatePieces(position, scratch, bitboards.squareBit[A8]);
  const int mobility = getNumberOfSetSquares(rookAttacks(A8, position.allPieces) & scratch.notOwnPieces[WHITE]);
  // Quality 5 (no pawn can ever attack a8); no file bonus behind the own a-pawn.
  const int factor = evaluationTables.mobilityFactor[5];
  EXPECT_EQ(scratch.endgameScore[WHITE], factor * mobility * 4 / 1024 - 28 - 90);
  EXPECT_EQ(scratch.invasionCount[WHITE], 1);
}

struct BishopTrapCase {
  const char* fen;
  int white;
  int black;
  const char* what;
};

TEST(TrappedBishops, Patterns) {
  const BishopTrapCase cases[] = {
      {"4k3/B7/1p6/8/8/8/8/4K3 w - - 0 1", -100, 0, "a7 with b6"},
      {"4k3/Bpp5/1p6/p7/8/8/PPP5/4K3 w - - 0 1", -100, 0, "a7 with b6 among other pawns"},
      {"4k3/B6B/1p4p1/8/8/8/8/4K3 w - - 0 1", -100, 0, "only the first pattern of a group counts"},
      {"4k3/B7/1p5B/6p1/8/8/8/4K3 w - - 0 1", -150, 0, "two groups"},
      {"4k3/8/8/8/8/3N4/3P4/2B1K3 w - - 0 1", -50, 0, "c1 behind d2 with d3 occupied"},
      {"4k3/8/8/8/8/8/3P4/2B1K3 w - - 0 1", 0, 0, "d3 free"},
      {"4k3/8/8/8/8/3n4/3p4/2B1K3 w - - 0 1", 0, 0, "the d2 pawn must be White's"},
      {"4k3/8/8/8/8/1P6/b7/4K3 b - - 0 1", 0, -100, "black a2 with b3"},
      {"2b1k3/3p4/3N4/8/8/8/8/4K3 b - - 0 1", 0, -50, "black c8 behind d7"},
      {"4k3/8/8/8/8/1p6/B7/4K3 w - - 0 1", 0, 0, "white bishop on a2 is not trapped by its own side's pattern"},
  };
  for (const BishopTrapCase& c : cases) {
    SCOPED_TRACE(c.what);
    const Position position = positionFromFen(c.fen);
    EvaluationScratch scratch = preparedScratch(position);
    evaluateTrappedBishops(position, scratch);
    EXPECT_EQ(scratch.openingScore[WHITE], c.white);
    EXPECT_EQ(scratch.endgameScore[WHITE], c.white);
    EXPECT_EQ(scratch.openingScore[BLACK], c.black);
    EXPECT_EQ(scratch.endgameScore[BLACK], c.black);
  }
}

}  // namespace
