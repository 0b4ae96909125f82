/*
 * Compares precomputed evaluation tables with expected values written out by hand. The fixture
 * runs the engine's initialization before each test and hands the tests a const reference to one
 * shared global, so they read it and never change it. Expected square sets are mostly listed
 * through squares(), the rest as file or rank masks or hex constants. Many samples sit on edge
 * files and last ranks, where a region must be cut off and not wrap round the board.
 */
#include "eval/evaluation_tables.h"

#include <gtest/gtest.h>

#include <initializer_list>

#include "board/bitboard.h"
#include "test_support.h"

namespace {

// The shift needs the 64-bit Bitboard{1}: a plain int 1 could not reach the higher squares. A
// square listed twice does no harm, since the bits are OR-ed.
Bitboard squares(std::initializer_list<Square> list) {
  Bitboard set = 0;
  for (Square square : list) set |= Bitboard{1} << square;
  return set;
}

class EvaluationTablesTest : public ::testing::Test {
 protected:
  void SetUp() override { initializeEngineForTests(); }
  // Bound when the fixture is constructed, before SetUp runs. Being a reference, it still shows
  // whatever initialization writes later; a copy taken here would not.
  const EvaluationTables& t = evaluationTables;
};

TEST_F(EvaluationTablesTest, MobilityFactorGrowsByStepsOf1034) {
  struct Case {
    int index;
    int value;
  };
  // Each entry is the previous one times 1034 / 1024, rounded down before the next step: 1034 *
  // 1034 / 1024 gives 1044. The lost fractions add up, so index 20 holds 1233, where a single
  // rounding at the end would give 1243.
  for (const Case& c : {Case{0, 1024}, Case{1, 1034}, Case{2, 1044}, Case{3, 1054}, Case{4, 1064}, Case{20, 1233},
                        Case{40, 1487}, Case{60, 1795}, Case{80, 2169}, Case{100, 2624}, Case{127, 3396}}) {
    EXPECT_EQ(t.mobilityFactor[c.index], c.value) << c.index;
  }
}

TEST_F(EvaluationTablesTest, SmallConstantTables) {
  const int scale[17] = {0, 0, 128, 192, 224, 240, 248, 252, 254, 255, 256, 256, 256, 256, 256, 256, 256};
  for (int i = 0; i < 17; ++i) EXPECT_EQ(t.kingAttackScale[i], scale[i]);
  const int storm[8] = {0, 0, 30, 20, 10, 0, 0, 0};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(t.shelterStorm[i], storm[i]);
  EXPECT_EQ(t.rookTrapSquares[WHITE], squares({A1, B1, C1, F1, G1, H1, A2, B2, G2, H2}));
  EXPECT_EQ(t.rookTrapSquares[BLACK], squares({A8, B8, C8, F8, G8, H8, A7, B7, G7, H7}));
  // Blockers are the squares between the rook and the d and e files on its own rank, so a1 has b1
  // and c1, b2 has only c2, and d1 has none.
  EXPECT_EQ(t.rookTrapBlockers[A1], squares({B1, C1}));
  EXPECT_EQ(t.rookTrapBlockers[B2], squares({C2}));
  EXPECT_EQ(t.rookTrapBlockers[G8], squares({F8}));
  EXPECT_EQ(t.rookTrapBlockers[H7], squares({F7, G7}));
  EXPECT_EQ(t.rookTrapBlockers[D1], 0u);
  EXPECT_EQ(t.centreFiles, bitboards.fileMask[3] | bitboards.fileMask[4]);
  EXPECT_EQ(t.enemyHalf[WHITE], 0xFFFFFFFF00000000ULL);
  EXPECT_EQ(t.enemyHalf[BLACK], 0x00000000FFFFFFFFULL);
  EXPECT_EQ(t.holeRegion[WHITE], squares({C3, D3, E3, F3, C4, D4, E4, F4}));
  EXPECT_EQ(t.holeRegion[BLACK], squares({C5, D5, E5, F5, C6, D6, E6, F6}));
}

TEST_F(EvaluationTablesTest, PawnRegions) {
  EXPECT_EQ(t.neighbourFiles[A4], bitboards.fileMask[1]);
  EXPECT_EQ(t.neighbourFiles[E4], bitboards.fileMask[3] | bitboards.fileMask[5]);
  // The support region takes in the pawn's own rank and everything behind it on the neighbouring
  // files, while the front span below starts one rank ahead. A pawn level with b3 therefore
  // supports it but is not in its front span.
  EXPECT_EQ(t.supportRegion[WHITE][B3], squares({A1, A2, A3, C1, C2, C3}));
  EXPECT_EQ(t.supportRegion[BLACK][H6], squares({G6, G7, G8}));
  EXPECT_EQ(t.attackFrontSpan[WHITE][B6], squares({A7, A8, C7, C8}));
  EXPECT_EQ(t.attackFrontSpan[BLACK][B3], squares({A2, A1, C2, C1}));
  EXPECT_EQ(t.squaresAhead[WHITE][E6], squares({E7, E8}));
  EXPECT_EQ(t.squaresAhead[BLACK][E3], squares({E2, E1}));
  EXPECT_EQ(t.squaresAhead[WHITE][E8], 0u);
  EXPECT_EQ(t.ranksAhead[WHITE][C6], bitboards.rankMask[6] | bitboards.rankMask[7]);
  EXPECT_EQ(t.ranksBehind[WHITE][C2], bitboards.rankMask[0]);
  EXPECT_EQ(t.ranksAhead[BLACK][C2], bitboards.rankMask[0]);
  EXPECT_EQ(t.ranksBehind[BLACK][C7], bitboards.rankMask[7]);
}

TEST_F(EvaluationTablesTest, KingZoneRecords) {
  const KingZoneRecord& g1 = t.kingZoneRecord[G1];
  // Zone f1, h1, f2, g2, h2.
  EXPECT_EQ(g1.blackPawnReach, squares({E2, G2, E3, F3, G3, H3}));
  // A white pawn reaches the zone from rank 1 only, by attacking f2, g2 or h2. The table is pure
  // geometry, so it lists squares where no pawn can stand.
  EXPECT_EQ(g1.whitePawnReach, squares({E1, F1, G1, H1}));
  EXPECT_TRUE(g1.rookLines & Bitboard{1} << A1);   // rank 1 meets f1
  EXPECT_TRUE(g1.rookLines & Bitboard{1} << F8);   // file f
  EXPECT_FALSE(g1.rookLines & Bitboard{1} << E8);  // neither rank 1, 2 nor files f..h
  EXPECT_TRUE(g1.bishopLines & Bitboard{1} << B7);   // b7-g2
  EXPECT_TRUE(g1.bishopLines & Bitboard{1} << A7);   // a7-g1 passes f2
  EXPECT_FALSE(g1.bishopLines & Bitboard{1} << A1);  // a1-h8 passes none of the zone
  EXPECT_FALSE(g1.bishopLines & Bitboard{1} << A3);  // a3-f8 and a3-c1
}

TEST_F(EvaluationTablesTest, TaxicabBalls) {
  EXPECT_EQ(t.taxicabBall[0][D4], squares({D4}));
  EXPECT_EQ(t.taxicabBall[1][A1], squares({A1, A2, B1}));
  // One square at distance 0, four at 1 and eight at 2 make 13. The longest distance is 7 + 7 =
  // 14, from a1 to h8, so radius 13 misses just that corner.
  EXPECT_EQ(getNumberOfSetSquares(t.taxicabBall[2][D4]), 13);
  EXPECT_EQ(t.taxicabBall[14][A1], ~Bitboard{0});
  EXPECT_EQ(t.taxicabBall[13][A1], ~(Bitboard{1} << H8));
}

TEST_F(EvaluationTablesTest, PassedPawnTables) {
  // White e5: ranks 5..8, files b..h.
  EXPECT_EQ(t.pawnSquare[WHITE][E5] & bitboards.rankMask[4], squares({B5, C5, D5, E5, F5, G5, H5}));
  EXPECT_EQ(t.pawnSquare[WHITE][E5] & bitboards.rankMask[3], 0u);
  // Three steps to promotion give 4 ranks by 7 files, e plus or minus 3.
  EXPECT_EQ(getNumberOfSetSquares(t.pawnSquare[WHITE][E5]), 28);
  // Black d4: ranks 4..1, files a..h (distance to rank 1 is 3 steps: files a..g).
  EXPECT_EQ(t.pawnSquare[BLACK][D4] & bitboards.rankMask[3], squares({A4, B4, C4, D4, E4, F4, G4}));
  EXPECT_EQ(t.passerNeighbourhood[E5], squares({D4, D5, D6, F4, F5, F6}));
  EXPECT_EQ(t.passerNeighbourhood[A2], squares({B1, B2, B3}));
  // White pawn e5, white to move: a5 is outside the square, 4 steps from e6.
  EXPECT_EQ(t.passerKingDistance[WHITE + 2 * WHITE][E5][A5], 80);
  // Black to move: the pawn counts from e4, whose square holds a5.
  EXPECT_EQ(t.passerKingDistance[BLACK + 2 * WHITE][E5][A5], 52);
  // The first index is the side to move plus twice the pawn's colour, then come the pawn and the
  // enemy king. Black's d4 pawn steps to d3, two king moves from d1, at 13 each. The 52 above is
  // likewise 4 * 13.
  EXPECT_EQ(t.passerKingDistance[WHITE + 2 * BLACK][D4][D1], 13 * 2);
  EXPECT_EQ(t.passerKingDistance[WHITE + 2 * WHITE][E1][A5], 0);
  EXPECT_EQ(t.passerKingDistance[WHITE + 2 * WHITE][E8][A5], 0);
}

}  // namespace
