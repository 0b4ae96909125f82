/*
 * Checks the precomputed board tables and bit helpers against sets written out by hand or worked
 * out slowly. Each test calls initializeEngineForTests before it reads a table. The slider tests
 * give slowSliderAttacks and the fast lookup the same square and occupancy; the others read
 * bitboards directly and mostly compare with sets built by squares, where bit 0 is a1 and bit 63
 * is h8.
 */
#include "board/bitboard.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <random>

#include "test_support.h"

namespace {

Bitboard squares(std::initializer_list<Square> list) {
  Bitboard set = 0;
  // The one must be 64 bits wide: h8 needs a shift by 63, which is undefined for a 32-bit int.
  for (Square square : list) set |= Bitboard{1} << square;
  return set;
}

// Ray walking on the fly: the reference the magic tables must agree with.
Bitboard slowSliderAttacks(Square square, Bitboard occupancy, bool rook) {
  return walkedAttacks(rook ? ROOK : BISHOP, square, occupancy);
}

TEST(Bitboard, SlidingAttacksMatchRayWalkingForRandomOccupancies) {
  initializeEngineForTests();
  EXPECT_EQ(14, getNumberOfSetSquares(rookAttacks(A1, 0)));
  EXPECT_EQ(squares({A2, A3, A4, B1, C1, D1, E1, F1, G1, H1}), rookAttacks(A1, squares({A4})));
  // A slider's set includes the first occupied square and stops there: with f6 occupied, d4
  // reaches e5 and f6 but not g7.
  const Bitboard bishop = bishopAttacks(D4, squares({F6}));
  EXPECT_TRUE(bishop & squares({E5}));
  EXPECT_TRUE(bishop & squares({F6}));
  EXPECT_FALSE(bishop & squares({G7}));
  std::mt19937_64 random(7);
  for (int i = 0; i < 20000; ++i) {
    const Square square = static_cast<Square>(random() % 64);
    // Each bit survives the AND with a chance of one in four, so boards hold about 16 men instead
    // of 32.
    const Bitboard occupancy = random() & random();
    ASSERT_EQ(slowSliderAttacks(square, occupancy, true), rookAttacks(square, occupancy));
    ASSERT_EQ(slowSliderAttacks(square, occupancy, false), bishopAttacks(square, occupancy));
  }
}

// Every occupancy of every square's lines, not just random ones: a multiplier that
// sent two occupancies with different attacks to one index would show here.
TEST(Bitboard, SlidingAttacksMatchRayWalkingForEveryOccupancyOfTheLines) {
  initializeEngineForTests();
  for (Square square = 0; square < 64; ++square) {
    for (const bool rook : {true, false}) {
      const Bitboard mask = (rook ? bitboards.rookMagic : bitboards.bishopMagic)[square].mask;
      Bitboard subset = 0;
      do {
        // Squares off the lines or on the board's edge must not matter either.
        const Bitboard occupancy = subset | (~mask & 0x8142241818244281ULL);
        ASSERT_EQ(slowSliderAttacks(square, occupancy, rook), rook ? rookAttacks(square, occupancy)
                                                                   : bishopAttacks(square, occupancy))
            << square << " " << subset;
        // Steps to the next subset of the mask's bits: for mask 5 the values run 0, 1, 4, 5 and
        // back to 0. Zero is both the first subset and the end, so the loop has to test after its
        // body.
        subset = (subset - mask) & mask;
      } while (subset != 0);
    }
  }
}

TEST(Bitboard, LinesBetweenAndBehindSquares) {
  initializeEngineForTests();
  EXPECT_EQ(squares({B2, C3, D4, E5, F6, G7}), bitboards.squaresBetween[A1][H8]);
  EXPECT_EQ(0u, bitboards.squaresBetween[A1][B3]);
  EXPECT_EQ(0u, bitboards.squaresBetween[E4][E5]);
  // The second index is the viewpoint: seen from e1, the squares behind e4 are e5 to e8.
  EXPECT_EQ(squares({E5, E6, E7, E8}), bitboards.squaresBehind[E4][E1]);
  EXPECT_EQ(squares({C3, D4, E5, F6, G7, H8}), bitboards.squaresBehind[B2][A1]);
  EXPECT_EQ(0u, bitboards.squaresBehind[H3][G1]);
}

TEST(Bitboard, CastlingTargetsFollowRightsAndBackRank) {
  initializeEngineForTests();
  // The last index is the back rank's occupancy, one bit per file: 16 + 1 + 128 = 145. Black's
  // rank uses the same file bits.
  const int e1a1h1 = 1 << 4 | 1 << 0 | 1 << 7;
  EXPECT_EQ(squares({C1, G1}), bitboards.castlingTargets[WHITE][15][e1a1h1]);
  // A man on b1 blocks the queenside rook's path, so c1 drops out although the king does not cross
  // b1.
  EXPECT_EQ(squares({G1}), bitboards.castlingTargets[WHITE][15][e1a1h1 | 1 << 1]);
  EXPECT_EQ(0u, bitboards.castlingTargets[WHITE][0][e1a1h1]);
  EXPECT_EQ(squares({C8}), bitboards.castlingTargets[BLACK][CASTLE_BLACK_QUEENSIDE][e1a1h1]);
}

TEST(Bitboard, BitPrimitivesAndDistances) {
  initializeEngineForTests();
  Bitboard set = squares({A1, H8});
  EXPECT_EQ(63, popHighestSquare(set));
  EXPECT_EQ(0, popHighestSquare(set));
  EXPECT_EQ(-1, popHighestSquare(set));
  EXPECT_EQ(64, getNumberOfSetSquares(~Bitboard{0}));
  EXPECT_EQ(7, bitboards.squareDistance[A1][H8]);
  EXPECT_EQ(14, bitboards.taxicabDistance[A1][H8]);
  EXPECT_EQ(3, bitboards.fileDistance[B2][E7]);
  EXPECT_EQ(5, bitboards.rankDistance[B2][E7]);
  EXPECT_EQ(squares({B3, D3}), bitboards.pieceAttacks[WHITE_PAWN][C2]);
  EXPECT_EQ(squares({B7}), bitboards.pieceAttacks[BLACK_PAWN][A8]);
  EXPECT_EQ(squares({B3, C2}), bitboards.pieceAttacks[KNIGHT][A1]);
  // The squares of bits 16 and 31 come out highest first, as every square loop sees them.
  Bitboard secondChunk = Bitboard{0x8001} << 16;
  EXPECT_EQ(2, getNumberOfSetSquares(secondChunk));
  EXPECT_EQ(31, popHighestSquare(secondChunk));
  EXPECT_EQ(16, popHighestSquare(secondChunk));
}

}  // namespace
