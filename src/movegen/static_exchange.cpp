#include "movegen/static_exchange.h"

#include "board/bitboard.h"
#include "board/position.h"

void computeAttackers(const Position& position, Square square, Bitboard attackers[2]) {
  const Bitboard* pieces = position.piecesOfType;
  const Bitboard rookLines = rookAttacks(square, position.allPieces);
  const Bitboard bishopLines = bishopAttacks(square, position.allPieces);
  for (int colour = WHITE; colour <= BLACK; ++colour) {
    attackers[colour] = (rookLines & (pieces[ROOK | colour] | pieces[QUEEN | colour])) |
                        (bishopLines & (pieces[BISHOP | colour] | pieces[QUEEN | colour])) |
                        (bitboards.pieceAttacks[KNIGHT][square] & pieces[KNIGHT | colour]) |
                        (bitboards.pieceAttacks[KING][square] & pieces[KING | colour]) |
                        (bitboards.pieceAttacks[PAWN | (1 - colour)][square] & pieces[PAWN | colour]);
  }
}

namespace {

// Sliders of both colours that now see the target square through the occupancy.
void addXrays(const Position& position, Square target, Bitboard attackers[2], bool diagonal) {
  const Bitboard* pieces = position.piecesOfType;
  const Bitboard lines = diagonal ? bishopAttacks(target, position.allPieces) : rookAttacks(target, position.allPieces);
  for (int colour = WHITE; colour <= BLACK; ++colour) {
    const Bitboard sliders = pieces[QUEEN | colour] | pieces[(diagonal ? BISHOP : ROOK) | colour];
    attackers[colour] |= lines & sliders & position.allPieces;
  }
}

constexpr Piece RECAPTURE_ORDER[6] = {PAWN, KNIGHT, BISHOP, ROOK, QUEEN, KING};

}  // namespace

int staticExchange(Position& position, Move move, Bitboard attackers[2], int floor) {
  const Square from = moveFrom(move);
  const Square to = moveTo(move);
  const Piece mover = position.board[from];
  const Piece victim = position.board[to];
  const int side = colourOf(mover);

  int result = positionTables.pieceValue[victim];
  if (kindOf(victim) == KING) return result;

  position.board[to] = mover;
  position.allPieces &= ~bitboards.squareBit[from];
  attackers[side] &= ~bitboards.squareBit[from];

  const bool diagonal = bitboards.fileDistance[from][to] == bitboards.rankDistance[from][to];
  addXrays(position, to, attackers, diagonal);

  if (to == position.enPassantSquare && kindOf(mover) == PAWN) {
    const Square captured = squareAt(fileOf(to), rankOf(from));
    position.allPieces &= ~bitboards.squareBit[captured];
    addXrays(position, to, attackers, true);
    addXrays(position, to, attackers, false);
    result += positionTables.pieceValue[PAWN];
  }

  const Piece promotion = movePromotion(move);
  if (promotion != 0) {
    position.board[to] = promotion | side;
    result += positionTables.pieceValue[promotion] - positionTables.pieceValue[PAWN];
  }

  const int opponent = 1 - side;
  if (attackers[opponent] == 0) return result;
  position.enPassantSquare = NO_SQUARE;

  for (Piece kind : RECAPTURE_ORDER) {
    Bitboard candidates = attackers[opponent] & position.piecesOfType[kind | opponent];
    if (candidates == 0) continue;
    const Square recapturer = popHighestSquare(candidates);
    const bool promotes = kind == PAWN && (rankOf(to) == 7 || rankOf(to) == 0);
    const Move recapture = makeMoveWord(recapturer, to, promotes ? QUEEN : 0);
    const int reply = staticExchange(position, recapture, attackers, 0);
    return result - reply > floor ? result - reply : floor;
  }
  return result;  // not reached: a non-empty attacker set always holds one of the kinds
}

int staticExchangeOfMove(Position& position, Move move) {
  const Square to = moveTo(move);
  const Piece targetPiece = position.board[to];
  const Bitboard allPieces = position.allPieces;
  const Square enPassant = position.enPassantSquare;
  Bitboard attackers[2];
  computeAttackers(position, to, attackers);
  // The mover counts among the attackers even when it only moves to the square.
  attackers[colourOf(position.board[moveFrom(move)])] |= bitboards.squareBit[moveFrom(move)];
  const int value = staticExchange(position, move, attackers, -30000);
  position.board[to] = targetPiece;
  position.allPieces = allPieces;
  position.enPassantSquare = enPassant;
  return value;
}
