// The legality tests for moves that do not come from the generators, and the narrow
// tests the search makes after a move.
#pragma once

#include "board/attacks.h"
#include "board/bitboard.h"
#include "board/castling.h"
#include "board/types.h"

// Whether the side to move's king is attacked.
bool sideToMoveInCheck(const Position& position);

// Whether the move could be made by the side to move, ignoring whether it leaves
// its own king attacked. Only the low 16 bits of the word count.
bool isPseudoLegalMove(const Position& position, Move move);

// Pseudo-legal, and the mover's king is not attacked after making it. Works on a
// private copy; the position is never touched.
bool isLegalMove(const Position& position, Move move);

// Whether moves can be made and tested in the position: exactly one king per
// side, since every attack test starts from both kings' squares.
bool hasOneKingPerSide(const Position& position);

// Whether the search can handle the position: exactly one king per side, at most
// 16 men and 8 pawns per colour, at most 15 pieces of one code, no pawn on the
// first or last rank, and the side not to move not in check.
bool isSearchablePosition(const Position& position);

// Whether making the move (pseudo-legal in the position) attacks the enemy king:
// directly, by discovery, by the castling rook or through an en-passant capture.
// The enemy king must not be attacked before, as in every legal position.
bool moveGivesCheck(const Position& position, Move move);

// The search tests each move after making it, and most moves allow a narrower test
// than a full attack test, decided before the move is made. Out of check, a move of a
// piece other than the king that is not en passant can only uncover a line through
// its from-square. As the enemy king is never attacked before a move, only the moved
// piece and that same line can check it, except through castling's rook or an
// en-passant capture.
struct MadeMoveTests {
  bool lineLegality;
  bool lineCheck;
};

inline MadeMoveTests madeMoveTests(const Position& position, Move move, bool inCheck) {
  const Square from = moveFrom(move), to = moveTo(move);
  const Piece kind = kindOf(position.board[from]);
  const bool enPassant = kind == PAWN && to == position.enPassantSquare;
  const bool castling =
      kind == KING && (to - from == 2 || from - to == 2 || isOwnSquare(position, position.activeColour, to));
  return {!inCheck && kind != KING && !enPassant, !castling && !enPassant};
}

// After the move from `from` by colour `mover`: whether its own king is attacked.
inline bool leavesKingAttacked(const Position& position, int mover, Square from, MadeMoveTests tests) {
  const Square king = position.kingSquare[mover];
  if (tests.lineLegality) return attackedThroughVacated(position, king, from, 1 - mover, position.allPieces);
  return isSquareAttacked(position, king, 1 - mover, position.allPieces);
}

// After the move by colour `mover`: whether the enemy king is attacked.
inline bool givesCheckAfterMove(const Position& position, int mover, Move move, MadeMoveTests tests) {
  const Square king = position.kingSquare[1 - mover];
  if (!tests.lineCheck) return isSquareAttacked(position, king, mover, position.allPieces);
  const Square to = moveTo(move);
  const Piece placed = position.board[to];
  const Piece kind = kindOf(placed);
  if (attacksDirectly(kind == PAWN ? placed : kind, to, king, position.allPieces)) return true;
  return attackedThroughVacated(position, king, moveFrom(move), mover, position.allPieces);
}
