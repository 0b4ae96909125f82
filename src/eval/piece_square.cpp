/*
 * Computes an opening and an endgame value for each piece on each square, combining material with
 * file and rank bonuses. buildPieceSquareTable fills White's rows through whiteValue and then
 * mirrors them into Black's, while other code reads the result through the constant reference
 * pieceSquareValue. The table must be built before its values are used, and a rebuild overwrites
 * it in place.
 */
#include "eval/piece_square.h"

#include "board/bitboard.h"
#include "board/position.h"

EvaluationOptions evaluationOptions;

namespace {

PieceSquarePair table[16][64];

constexpr int P[8] = {-3, -1, 0, 1, 1, 0, -1, -3};
constexpr int N[8] = {-4, -2, 0, 1, 1, 0, -2, -4};
// Added to the knight's opening value only, so advanced ranks gain there while the endgame value
// stays symmetric from front to back.
constexpr int NR[8] = {-2, -1, 0, 1, 2, 3, 2, 1};
// Besides the bishop, this centre bonus shapes the endgame values of the queen and the king.
constexpr int B[8] = {-3, -1, 0, 1, 1, 0, -1, -3};
constexpr int R[8] = {-2, -1, 0, 1, 1, 0, -1, -2};
constexpr int QF[8] = {-2, -1, 0, 0, 0, 0, -1, -2};
constexpr int QR[8] = {-1, 0, 0, 0, 0, 0, 0, -1};
constexpr int KF[8] = {3, 4, 2, 0, 0, 2, 4, 3};
constexpr int KR[8] = {1, 0, -2, -3, -4, -5, -6, -7};

bool onLongDiagonal(Square square) {
  return fileOf(square) == rankOf(square) || fileOf(square) + rankOf(square) == 7;
}

PieceSquarePair whiteValue(Piece kind, Square square, const MaterialValues& values) {
  // Serves as the baseline: options equal to the defaults shift nothing.
  const MaterialValues defaults;
  const int f = fileOf(square), r = rankOf(square);
  PieceSquarePair value{0, 0};
  switch (kind) {
    case PAWN:
      value = {75 + 5 * P[f], 90};
      // A pawn on e4 is worth 75 + 5 + 20 = 100 in the opening, one on a2 only 75 - 15 = 60.
      if (square == D3 || square == E3 || square == D5 || square == E5) value.opening += 10;
      if (square == D4 || square == E4) value.opening += 20;
      value.opening += values.pawnOpening - defaults.pawnOpening;
      value.endgame += values.pawnEndgame - defaults.pawnEndgame;
      break;
    case KNIGHT:
      value = {330 + 5 * (N[f] + N[r] + NR[r]), 325 + 5 * (N[f] + N[r])};
      // A knight on a8 comes to 330 - 35 - 100 = 195 in the opening.
      if (square == A8 || square == H8) value.opening -= 100;
      value.opening += values.knightOpening - defaults.knightOpening;
      value.endgame += values.knightEndgame - defaults.knightEndgame;
      break;
    case BISHOP:
      value = {330 + 2 * (B[f] + B[r]), 325 + 3 * (B[f] + B[r])};
      if (r == 0) value.opening -= 10;
      if (onLongDiagonal(square)) value.opening += 4;
      value.opening += values.bishopOpening - defaults.bishopOpening;
      value.endgame += values.bishopEndgame - defaults.bishopEndgame;
      break;
    case ROOK:
      value = {465 + 3 * R[f], 500};
      value.opening += values.rookOpening - defaults.rookOpening;
      value.endgame += values.rookEndgame - defaults.rookEndgame;
      break;
    case QUEEN:
      value = {975 + QF[f] + QR[r], 975 + 4 * (B[f] + B[r])};
      if (r == 0) value.opening -= 5;
      value.opening += values.queenOpening - defaults.queenOpening;
      value.endgame += values.queenEndgame - defaults.queenEndgame;
      break;
    case KING:
      // The king carries no material value. The opening favours g1 (50) over e1 (10), while the
      // endgame draws it to the centre: 24 on e4 against -48 on g1.
      value = {10 * (KF[f] + KR[r]), 12 * (B[f] + B[r])};
      break;
  }
  return value;
}

}  // namespace

const PieceSquarePair (&pieceSquareValue)[16][64] = table;

void buildPieceSquareTable(const MaterialValues& values) {
  for (auto& row : table) {
    for (auto& pair : row) pair = {0, 0};
  }
  for (Piece kind : {KING, ROOK, KNIGHT, BISHOP, PAWN, QUEEN}) {
    for (Square square = 0; square < 64; ++square) {
      table[kind][square] = whiteValue(kind, square, values);
    }
  }
  for (Piece kind : {KING, ROOK, KNIGHT, BISHOP, PAWN, QUEEN}) {
    for (Square square = 0; square < 64; ++square) {
      // Flipping the rank bits turns e7 (52) into e2 (12). White's rows must be finished first,
      // and Black's values keep the same sign as White's.
      table[kind | BLACK][square] = table[kind][square ^ 56];
    }
  }
}
