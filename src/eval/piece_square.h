// Material and piece-square values, the game phase and the opening/endgame blend.
#pragma once

#include <cstdint>

#include "base/relaxed_atomic.h"
#include "board/bitboard.h"
#include "board/position.h"
#include "board/types.h"
#include "eval/evaluation_tables.h"

// Material values that the "value ..." options set. The defaults give exactly the
// built-in table (whose rook opening constant is 465); other values shift each
// piece's row by their difference from the default.
struct MaterialValues {
  int pawnOpening = 75, pawnEndgame = 90;
  int knightOpening = 330, knightEndgame = 325;
  int bishopOpening = 330, bishopEndgame = 325;
  int rookOpening = 490, rookEndgame = 500;
  int queenOpening = 975, queenEndgame = 975;
  bool operator==(const MaterialValues&) const = default;
};

// The evaluation's option values, read afresh by every evaluation.
struct EvaluationOptions {
  RelaxedAtomic<int> bishopPairOpening{50};
  RelaxedAtomic<int> bishopPairEndgame{60};
};

extern EvaluationOptions evaluationOptions;

// pieceSquareValue[piece code][square]: material included; rows 0..3 are zero and a
// black row is the white row mirrored (square ^ 56).
extern const PieceSquarePair (&pieceSquareValue)[16][64];

// Builds the piece-square table for the given material values (start-up builds
// it with the defaults). Must not run while a search is under way.
void buildPieceSquareTable(const MaterialValues& values);

// The king and the pieces of the colour: every man but its pawns.
inline int kingAndPieces(const Position& position, int colour) {
  return position.numberOfPieces[colour] - position.numberOfPawns[colour];
}

// 0 with the full set of pieces, 256 with kings and pawns only.
inline int phaseWeight(const Position& position) {
  const int queens = pieceCount(position, WHITE_QUEEN) + pieceCount(position, BLACK_QUEEN);
  const int rooks = pieceCount(position, WHITE_ROOK) + pieceCount(position, BLACK_ROOK);
  int count = 26 + position.numberOfPawns[WHITE] + position.numberOfPawns[BLACK] -
              position.numberOfPieces[WHITE] - position.numberOfPieces[BLACK] - 3 * queens - rooks;
  if (count < 0) count = 0;
  return (count * 256 + 12) / 24;
}

// (opening * (256 - weight) + endgame * weight) / 256, truncating toward zero.
inline int blendScores(int opening, int endgame, int weight) {
  return (opening * (256 - weight) + endgame * weight) / 256;
}

// Whether a colour has bishops on both square colours.
inline bool hasBishopPair(const Position& position, int colour) {
  return onBothSquareColours(position.piecesOfType[BISHOP | colour]);
}

// Adds the bishop-pair bonuses and the side-to-move bonus to an opening and an
// endgame score counted from White's side. Inline: every evaluation and every
// futility estimate of the search starts with it.
inline void addMaterialBase(const Position& position, int& opening, int& endgame) {
  const int pairs = static_cast<int>(hasBishopPair(position, WHITE)) - static_cast<int>(hasBishopPair(position, BLACK));
  const bool whiteToMove = position.activeColour == WHITE;
  opening += pairs * evaluationOptions.bishopPairOpening + (whiteToMove ? 20 : -20);
  endgame += pairs * evaluationOptions.bishopPairEndgame + (whiteToMove ? 10 : -10);
}
