/*
 * Checks the scoring tables and helpers that turn a position into opening and endgame numbers.
 * buildPieceSquareTable writes the global pieceSquareValue from a set of material values, so the
 * table tests share state and run under a fixture that rebuilds the default afterwards. The
 * remaining tests take positions from FEN strings, or plain numbers, and check the phase weight,
 * the blend of the two scores by that weight, and the material base. The last one changes the
 * global evaluationOptions and puts the values back by hand.
 */
#include "eval/piece_square.h"

#include <gtest/gtest.h>

#include "eval/eval_test_support.h"

namespace {

// Scores are seen from the piece's own side: a black piece has positive values too, like the black
// knight's 195.
struct SpotValue {
  Piece piece;
  Square square;
  int opening;
  int endgame;
};

constexpr SpotValue SPOT_VALUES[] = {
    {WHITE_PAWN, A2, 60, 90},     {WHITE_PAWN, D4, 100, 90},    {WHITE_PAWN, E5, 90, 90},
    {WHITE_KNIGHT, A1, 280, 285}, {WHITE_KNIGHT, D5, 350, 335}, {WHITE_KNIGHT, D6, 350, 330},
    {WHITE_KNIGHT, A8, 195, 285}, {WHITE_BISHOP, A1, 312, 307}, {WHITE_BISHOP, C1, 314, 316},
    {WHITE_BISHOP, D4, 338, 331}, {WHITE_BISHOP, H1, 312, 307}, {WHITE_ROOK, A1, 459, 500},
    {WHITE_ROOK, D1, 468, 500},   {WHITE_QUEEN, A1, 967, 951},  {WHITE_QUEEN, D4, 975, 983},
    {WHITE_QUEEN, A8, 972, 951},  {WHITE_KING, G1, 50, -48},    {WHITE_KING, E1, 10, -24},
    {WHITE_KING, D4, -30, 24},    {WHITE_KING, E8, -70, -24},   {BLACK_KNIGHT, A1, 195, 285},
};

// Whatever a test changed, the other tests see the default table.
class PieceSquareTable : public ::testing::Test {
 protected:
  void SetUp() override { initializeEngineForTests(); }
  // Runs after a failed assertion as well; the material test relies on it, since it ends with a
  // changed rook value in the table.
  void TearDown() override { buildPieceSquareTable(MaterialValues{}); }
};

TEST_F(PieceSquareTable, DefaultMaterialGivesTheSpotValues) {
  buildPieceSquareTable(MaterialValues{});
  for (const SpotValue& spot : SPOT_VALUES) {
    SCOPED_TRACE(testing::Message() << "piece " << spot.piece << " square " << spot.square);
    EXPECT_EQ(pieceSquareValue[spot.piece][spot.square].opening, spot.opening);
    EXPECT_EQ(pieceSquareValue[spot.piece][spot.square].endgame, spot.endgame);
  }
  // Rows 0 to 3 belong to no piece and must stay zero on every square.
  for (Piece piece = 0; piece < 4; ++piece) {
    for (Square square = 0; square < 64; ++square) {
      EXPECT_EQ(pieceSquareValue[piece][square].opening, 0);
      EXPECT_EQ(pieceSquareValue[piece][square].endgame, 0);
    }
  }
  // The colour is the lowest bit of a piece code, so a step of 2 visits the white codes and `|
  // BLACK` gives the black twin.
  for (Piece piece = WHITE_KING; piece <= WHITE_QUEEN; piece += 2) {
    for (Square square = 0; square < 64; ++square) {
      // `^ 56` flips the rank and keeps the file: a black knight on A1 has the white knight's A8
      // score, 195.
      EXPECT_EQ(pieceSquareValue[piece | BLACK][square].opening, pieceSquareValue[piece][square ^ 56].opening);
      EXPECT_EQ(pieceSquareValue[piece | BLACK][square].endgame, pieceSquareValue[piece][square ^ 56].endgame);
    }
  }
}

// Each material option moves exactly its own piece's column, by its distance from the default.
TEST_F(PieceSquareTable, MaterialOptionShiftsOnlyItsOwnColumn) {
  struct Option {
    int MaterialValues::*field;
    Piece kind;
    bool opening;
  };
  // No entry has the king's kind, so the king rows must come out unchanged in every round.
  const Option options[] = {
      {&MaterialValues::pawnOpening, PAWN, true},     {&MaterialValues::pawnEndgame, PAWN, false},
      {&MaterialValues::knightOpening, KNIGHT, true}, {&MaterialValues::knightEndgame, KNIGHT, false},
      {&MaterialValues::bishopOpening, BISHOP, true}, {&MaterialValues::bishopEndgame, BISHOP, false},
      {&MaterialValues::rookOpening, ROOK, true},     {&MaterialValues::rookEndgame, ROOK, false},
      {&MaterialValues::queenOpening, QUEEN, true},   {&MaterialValues::queenEndgame, QUEEN, false},
  };
  buildPieceSquareTable(MaterialValues{});
  // A copy, because each build below overwrites the global table.
  PieceSquarePair defaults[16][64];
  for (Piece piece = 0; piece < 16; ++piece) {
    for (Square square = 0; square < 64; ++square) defaults[piece][square] = pieceSquareValue[piece][square];
  }
  for (const Option& option : options) {
    // Starts from the defaults in each round, so that shifts do not add up from one option to the
    // next.
    MaterialValues values;
    values.*(option.field) += 17;
    buildPieceSquareTable(values);
    for (Piece piece = 0; piece < 16; ++piece) {
      const bool changed = piece >= 4 && kindOf(piece) == option.kind;
      for (Square square = 0; square < 64; ++square) {
        SCOPED_TRACE(testing::Message() << "kind " << option.kind << " piece " << piece << " square " << square);
        EXPECT_EQ(pieceSquareValue[piece][square].opening,
                  defaults[piece][square].opening + (changed && option.opening ? 17 : 0));
        EXPECT_EQ(pieceSquareValue[piece][square].endgame,
                  defaults[piece][square].endgame + (changed && !option.opening ? 17 : 0));
      }
    }
  }
  // The rook's opening option default of 490 stands for the table's constant of 465.
  MaterialValues rook;
  // 500 is 10 above the default 490, so A1 goes from 459 to 469. Black's D8 mirrors White's D1 and
  // goes from 468 to 478.
  rook.rookOpening = 500;
  buildPieceSquareTable(rook);
  EXPECT_EQ(pieceSquareValue[WHITE_ROOK][A1].opening, 469);
  EXPECT_EQ(pieceSquareValue[BLACK_ROOK][D8].opening, 478);
}

TEST(PhaseWeight, FollowsTheMaterialOnTheBoard) {
  struct Case {
    const char* fen;
    int weight;
  };
  // The weight runs from 0 (opening) to 256 (endgame) in 24 steps of material, rounded to nearest.
  // Two queens take 4 steps each: (16 * 256 + 12) / 24 = 171. Six queens and two rooks take 24 + 4
  // = 28, which would leave -4.
  const Case cases[] = {
      {START_FEN, 0},
      {"4k3/pppppppp/8/8/8/8/PPPPPPPP/4K3 w - - 0 1", 256},
      {"3qk3/pppppppp/8/8/8/8/PPPPPPPP/3QK3 w - - 0 1", 171},
      {"qqqrk3/8/8/8/8/8/8/QQQRK3 w - - 0 1", 0},  // below zero, clamped
      {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", (22 * 256 + 12) / 24},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(phaseWeight(eval_test::positionFromFen(c.fen)), c.weight) << c.fen;
  }
}

TEST(BlendScores, TruncatesTowardZero) {
  // Division cuts -1.5 and 1.5 alike toward zero, so mirrored scores stay mirrored; a right shift
  // would give -2 here.
  EXPECT_EQ(blendScores(-3, 0, 128), -1);  // -384 / 256
  EXPECT_EQ(blendScores(3, 0, 128), 1);
  // Equal scores come back unchanged at any weight: (-56 - 200) / 256 = -1.
  EXPECT_EQ(blendScores(-1, -1, 200), -1);
  EXPECT_EQ(blendScores(-100, 50, 256), 50);
  EXPECT_EQ(blendScores(-100, 50, 0), -100);
  EXPECT_EQ(blendScores(-7, -9, 100), -7);  // (-1092 - 900) / 256 = -7.78
}

TEST(MaterialBase, BishopPairNeedsBothSquareColours) {
  struct Case {
    const char* fen;
    int opening;
    int endgame;
  };
  const Case cases[] = {
      {"4k3/8/8/8/8/8/8/2B1KB2 w - - 0 1", 50 + 20, 60 + 10},  // c1 dark, f1 light
      {"4k3/8/8/8/8/8/8/2B1K1B1 w - - 0 1", 20, 10},           // c1 and g1 both dark
      {"2b1kb2/8/8/8/8/8/8/4K3 b - - 0 1", -50 - 20, -60 - 10},
  };
  for (const Case& c : cases) {
    // The function adds into both sums, so each case starts them from zero.
    int opening = 0, endgame = 0;
    addMaterialBase(eval_test::positionFromFen(c.fen), opening, endgame);
    EXPECT_EQ(opening, c.opening) << c.fen;
    EXPECT_EQ(endgame, c.endgame) << c.fen;
  }
  // The pair bonus is read from the options at each call, so the first position now keeps just its
  // 20 and 10.
  evaluationOptions.bishopPairOpening = 0;
  evaluationOptions.bishopPairEndgame = 0;
  int opening = 0, endgame = 0;
  addMaterialBase(eval_test::positionFromFen(cases[0].fen), opening, endgame);
  // No fixture undoes the change. These numbers must match the defaults that the cases above
  // expect, or later tests would see another bonus.
  evaluationOptions.bishopPairOpening = 50;
  evaluationOptions.bishopPairEndgame = 60;
  EXPECT_EQ(opening, 20);
  EXPECT_EQ(endgame, 10);
}

}  // namespace
