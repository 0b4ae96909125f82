/*
 * Checks the factor that endgameScale gives a strong side in drawish material, and the test for
 * bishops of opposite colours. One table lists positions with White as the strong side, and the
 * mirrored position checks the same number for Black. The rows come in close pairs, so they fix
 * the borders of each rule as well as its typical case.
 */
#include "eval/endgame_scale.h"

#include <gtest/gtest.h>

#include "eval/eval_test_support.h"

namespace {

using eval_test::mirrored;
using eval_test::positionFromFen;

struct ScaleCase {
  const char* fen;
  // The factor is in sixteenths: 16 keeps the score whole, 8 halves it, and 1 leaves so little
  // that 100 becomes 6.
  int scale;  // for White as the strong side
  // Printed when the row fails, so it should say what sets the row apart from its neighbours.
  const char* what;
};

// Neighbouring rows often differ in one feature. With bishop f1 and pawn h5, the black king on h8
// gives 1 but on d8 gives 16; a black pawn on g5 keeps the 1, while on g6 it lifts the factor to
// 16. With a lone pawn on a4, four moves from a8, a king on b7 is one step from the corner and
// gives 1, while one on h8 needs seven and gives 16. When a rule changes, keep both sides of its
// border in the table.
const ScaleCase SCALE_CASES[] = {
    {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0, "bare kings"},
    {"4k3/8/8/8/8/8/8/2B1K3 w - - 0 1", 1, "king and bishop"},
    {"4k3/8/8/8/8/8/8/1N2K3 w - - 0 1", 1, "king and knight"},
    {"4k3/8/8/8/8/8/8/1N2KN2 w - - 0 1", 1, "two knights"},
    {"4k3/8/8/8/8/8/8/2B1KB2 w - - 0 1", 16, "bishop pair against a bare king"},
    {"2b1k3/8/8/8/8/8/8/2B1KB2 w - - 0 1", 1, "bishop pair against a bishop"},
    {"4k3/8/8/8/3P4/3P4/8/2B1K3 w - - 0 1", 16, "bishop and two pawns on the d-file"},
    // Bishop and h-pawn: f1 is light, h8 dark.
    {"6k1/8/8/7P/8/8/8/4KB2 w - - 0 1", 1, "wrong bishop, king on g8"},
    {"8/6k1/8/7P/8/8/8/4KB2 w - - 0 1", 1, "wrong bishop, king on g7"},
    {"8/7k/8/7P/8/8/8/4KB2 w - - 0 1", 1, "wrong bishop, king on h7"},
    {"7k/8/8/7P/8/8/8/4KB2 w - - 0 1", 1, "wrong bishop, king on h8"},
    {"6k1/8/8/7P/8/4B3/8/4K3 w - - 0 1", 16, "bishop of h8's colour"},
    {"3k4/8/8/7P/8/8/8/4KB2 w - - 0 1", 16, "defending king too far from h8"},
    {"6k1/8/8/6pP/8/8/8/4KB2 w - - 0 1", 1, "black g-pawn level with h5 is not ahead"},
    {"6k1/8/6p1/7P/8/8/8/4KB2 w - - 0 1", 16, "black g-pawn ahead of h5"},
    // Knight and a7 with the defending king in the corner.
    {"k7/P7/8/8/3N4/8/8/4K3 w - - 0 1", 1, "knight, a7, king a8"},
    {"1k6/P7/8/8/3N4/8/8/4K3 w - - 0 1", 1, "knight, a7, king b8"},
    {"8/Pk6/8/8/3N4/8/8/4K3 w - - 0 1", 1, "knight, a7, king b7"},
    {"8/P1k5/8/8/3N4/8/8/4K3 w - - 0 1", 16, "knight, a7, king c7"},
    {"k7/8/P7/8/3N4/8/8/4K3 w - - 0 1", 16, "knight, a6"},
    {"k7/P7/8/P7/3N4/8/8/4K3 w - - 0 1", 1, "knight, a7 and a5: the most advanced pawn decides"},
    // King and rook pawn.
    {"8/1k6/8/8/P7/8/8/4K3 w - - 0 1", 1, "defending king reaches a8 first"},
    {"7k/8/8/8/P7/8/8/4K3 w - - 0 1", 16, "pawn outruns the king"},
    {"8/1k6/8/8/8/8/P7/1K6 w - - 0 1", 1, "own king no nearer"},
    {"8/1k6/8/8/4P3/8/8/4K3 w - - 0 1", 16, "centre pawn"},
    // Bishops of opposite colours.
    {"4k3/2b5/8/8/3PP3/8/8/4KB2 w - - 0 1", 8, "two pawns, opposite bishops"},
    {"4k3/2b5/8/8/3P4/8/8/4KB2 w - - 0 1", 2, "one pawn, opposite bishops"},
    {"4k3/3b4/8/8/3PP3/8/8/4KB2 w - - 0 1", 16, "two pawns, bishops of one colour"},
    // Rooks.
    {"6k1/r7/8/5P1P/8/8/8/R5K1 w - - 0 1", 12, "rook with f- and h-pawns against a rook"},
    {"6k1/r7/8/P1P5/8/8/8/R5K1 w - - 0 1", 12, "rook with a- and c-pawns against a rook"},
    {"6k1/r7/8/PP6/8/8/8/R5K1 w - - 0 1", 16, "rook with a- and b-pawns"},
    {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", 16, "rook against a bare king"},
    {"2b1k3/8/8/8/8/8/8/R3K3 w - - 0 1", 2, "rook against a bishop"},
    {"4k3/r7/8/8/4P3/8/8/R3K3 w - - 0 1", 12, "rook and pawn against a rook"},
    {"4k3/8/8/8/4P3/8/8/R3K3 w - - 0 1", 16, "rook and pawn against a king"},
    {"4k3/r7/8/8/8/8/8/R3K3 w - - 0 1", 2, "rook against a rook"},
    {"4k3/r7/8/8/8/8/8/RR2K3 w - - 0 1", 16, "two rooks against a rook"},
    {"4k3/rr6/8/8/8/8/8/RR2K3 w - - 0 1", 2, "two rooks each"},
    {"4k3/r7/8/8/4P3/8/8/R1B1K3 w - - 0 1", 16, "rook, bishop and pawn against a rook"},
    {"4k1n1/r7/8/8/4P3/8/8/R1B1K3 w - - 0 1", 8, "rook, bishop and pawn against rook and knight"},
    {"4k3/rr6/8/8/8/8/4PPP1/R3K3 w - - 0 1", 16, "rook and pawns against two rooks"},
    {"4k3/rr6/8/8/8/8/8/RR1BK3 w - - 0 1", 2, "two rooks and a bishop against two rooks"},
    // Queens.
    {"4k3/r7/8/8/8/8/8/Q3K3 w - - 0 1", 16, "queen against a rook"},
    {"3bk3/r7/8/8/8/8/8/Q3K3 w - - 0 1", 2, "queen against rook and bishop"},
    {"3bk1n1/8/8/8/8/8/8/Q3K3 w - - 0 1", 8, "queen against two minor pieces"},
    {"4k3/8/8/4P3/8/8/q7/Q3K3 w - - 0 1", 4, "queen and pawn against a queen, king in front"},
    {"k7/8/8/4P3/8/8/q7/Q3K3 w - - 0 1", 16, "queen and pawn against a queen, king aside"},
    {"4k3/q7/8/8/8/8/PP6/Q3K3 w - - 0 1", 12, "queen with a- and b-pawns against a queen"},
    {"4k3/q7/8/8/8/8/8/Q3K3 w - - 0 1", 2, "queen against a queen"},
    {"4k3/pppppppp/8/8/8/8/PPPPPPPP/R3K3 w - - 0 1", 16, "many pawns"},
};

TEST(EndgameScale, Cases) {
  for (const ScaleCase& c : SCALE_CASES) {
    const Position position = positionFromFen(c.fen);
    // mirrored swaps the colours and flips the ranks but keeps the files, so the factor must not
    // change. A rule that used White's promotion rank or pawn direction for both sides would pass
    // the line above and fail here.
    EXPECT_EQ(endgameScale(position, WHITE), c.scale) << c.what;
    // The same with the colours exchanged.
    EXPECT_EQ(endgameScale(mirrored(position), BLACK), c.scale) << c.what << " (mirrored)";
  }
}

// The answer is true only when each side has exactly one bishop and the two stand on squares of
// different colours: c7 is dark and f1 light, while d7 is light as well.
TEST(EndgameScale, OppositeColouredBishops) {
  struct Case {
    const char* fen;
    bool opposite;
  };
  // In the third row both white bishops, on d1 and f1, are light and Black's on c7 is dark, so the
  // colours alone would say true; the second white bishop makes it false. The fourth row has no
  // black bishop at all.
  const Case cases[] = {
      {"4k3/2b5/8/8/8/8/8/4KB2 w - - 0 1", true},
      {"4k3/3b4/8/8/8/8/8/4KB2 w - - 0 1", false},
      {"4k3/2b5/8/8/8/8/8/3BKB2 w - - 0 1", false},  // two white bishops
      {"4k3/8/8/8/8/8/8/4KB2 w - - 0 1", false},
      {START_FEN, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hasOppositeColouredBishops(positionFromFen(c.fen)), c.opposite) << c.fen;
  }
}

}  // namespace
