#include "board/make_move.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "board/attacks.h"
#include "board/bitboard.h"
#include "eval/piece_square.h"

namespace {

inline void addPieceSquare(Position& position, int colour, Piece piece, Square square) {
  position.openingValue[colour] += pieceSquareValue[piece][square].opening;
  position.endgameValue[colour] += pieceSquareValue[piece][square].endgame;
}

inline void subtractPieceSquare(Position& position, int colour, Piece piece, Square square) {
  position.openingValue[colour] -= pieceSquareValue[piece][square].opening;
  position.endgameValue[colour] -= pieceSquareValue[piece][square].endgame;
}

inline Bitboard bitOf(Square square) { return Bitboard{1} << square; }

// The captured piece leaves the to-square.
inline void removeCapturedPiece(Position& position, Piece captured, Square to) {
  const int opponent = colourOf(captured);
  const Bitboard toBit = bitOf(to);
  position.halfMoveClock = 0;
  position.piecesOfColour[opponent] &= ~toBit;
  position.piecesOfType[captured] &= ~toBit;
  position.numberOfPieces[opponent] -= 1;
  if (kindOf(captured) == PAWN) {
    position.numberOfPawns[opponent] -= 1;
    position.pawnHashKey ^= zobristKeys[captured][to];
  } else {
    position.materialSignature -= positionTables.materialSignatureUnit[captured];
  }
  subtractPieceSquare(position, opponent, captured, to);
}

// A pawn move's own effects: the pawn key, the double step's en-passant square, the
// pawn taken en passant, the promotion.
inline void finishPawnMove(Position& position, PlyRecord& record, Move move, Piece pawn, Square enPassantBefore) {
  const Square from = moveFrom(move);
  const Square to = moveTo(move);
  const int mover = colourOf(pawn);
  position.halfMoveClock = 0;
  position.pawnHashKey ^= zobristKeys[pawn][from] ^ zobristKeys[pawn][to];
  if ((from ^ to) == 16) {  // the double step
    position.enPassantSquare = (from + to) / 2;
    return;
  }
  if (to == enPassantBefore) {
    const int opponent = 1 - mover;
    const Square victimSquare = to + 8 * (rankOf(from) - rankOf(to));
    const Piece victim = position.board[victimSquare];
    record.restorePiece[0] = victim;
    record.restoreSquare[0] = victimSquare;
    const Bitboard victimBit = bitOf(victimSquare);
    position.piecesOfColour[opponent] &= ~victimBit;
    position.piecesOfType[victim] &= ~victimBit;
    position.pawnHashKey ^= zobristKeys[victim][victimSquare];
    subtractPieceSquare(position, opponent, victim, victimSquare);
    position.board[victimSquare] = NO_PIECE;
    position.numberOfPieces[opponent] -= 1;
    position.numberOfPawns[opponent] -= 1;
    return;
  }
  if (movePromotion(move) == 0) return;
  const Piece promoted = movePromotion(move) | mover;
  record.restorePiece[0] = pawn;
  record.restoreSquare[0] = from;
  position.board[to] = promoted;
  position.piecesOfType[pawn] &= ~bitOf(to);
  position.piecesOfType[promoted] |= bitOf(to);
  position.numberOfPawns[mover] -= 1;
  position.materialSignature += positionTables.materialSignatureUnit[promoted];
  position.pawnHashKey ^= zobristKeys[pawn][to];
  addPieceSquare(position, mover, promoted, to);
  subtractPieceSquare(position, mover, pawn, to);
}

// The rook's half of castling, and whether the king started on or crossed an
// attacked square (with allPieces still as before the move). Out of line for the
// profiled clang build (make build): inlined, it slows every other make.
[[gnu::noinline]] int castleRook(Position& position, PlyRecord& record, Square from, Square to) {
  const int mover = colourOf(position.board[to]);
  const Square rookFrom = positionTables.castlingRookSquare[to];
  const Square rookTo = (from + to) / 2;
  const Piece rook = position.board[rookFrom];
  record.restorePiece[0] = rook;
  record.restoreSquare[0] = rookFrom;
  record.restorePiece[1] = position.board[rookTo];
  record.restoreSquare[1] = rookTo;
  position.board[rookFrom] = NO_PIECE;
  position.board[rookTo] = rook;
  position.halfMoveClock = 0;
  const Bitboard rookBits = bitOf(rookFrom) | bitOf(rookTo);
  position.piecesOfColour[mover] ^= rookBits;
  position.piecesOfType[rook] ^= rookBits;
  addPieceSquare(position, mover, rook, rookTo);
  subtractPieceSquare(position, mover, rook, rookFrom);
  const int opponent = 1 - mover;
  const bool attacked = isSquareAttacked(position, from, opponent, position.allPieces) ||
                        isSquareAttacked(position, rookTo, opponent, position.allPieces);
  return attacked ? 1 : 0;
}

// The promotion field of a Chess960 castling's recorded move: the king's code, which
// no move carries, so that the unmake finds the castling among the promotions.
constexpr Move CASTLING_MARK = static_cast<Move>(KING) << 12;

// Chess960 castling, the king on `from` taking its own rook on `to`. The make has
// moved the king onto the rook's square and taken the rook as a capture; here both go
// on to their squares (they may land on each other's, or stay), and the rook is no
// capture after all. Returns whether the king started on or crossed an attacked
// square, with allPieces still as before the move (the caller tests its destination).
[[gnu::noinline]] int castleChess960(Position& position, PlyRecord& record, int mover, Square from, Square to) {
  const Piece king = pieceOf(KING, mover);
  const Piece rook = record.capturedPiece;
  const CastlingDestinations destinations = chess960CastlingDestinations(from, to);
  record.currentMove |= CASTLING_MARK;
  record.capturedPiece = NO_PIECE;
  position.numberOfPieces[mover] += 1;
  position.materialSignature += positionTables.materialSignatureUnit[rook];

  position.board[to] = NO_PIECE;
  position.board[destinations.king] = king;
  position.board[destinations.rook] = rook;
  position.piecesOfColour[mover] |= bitOf(destinations.king) | bitOf(destinations.rook);
  position.piecesOfType[king] = (position.piecesOfType[king] & ~bitOf(to)) | bitOf(destinations.king);
  position.piecesOfType[rook] |= bitOf(destinations.rook);
  addPieceSquare(position, mover, king, destinations.king);
  subtractPieceSquare(position, mover, king, to);
  addPieceSquare(position, mover, rook, destinations.rook);
  position.kingSquare[mover] = destinations.king;

  const int opponent = 1 - mover;
  Bitboard crossed = bitboards.squaresBetween[from][destinations.king] | bitOf(from);
  while (crossed != 0) {
    if (isSquareAttacked(position, popHighestSquare(crossed), opponent, position.allPieces)) return 1;
  }
  return 0;
}

// Takes back a Chess960 castling from a position whose every field but the board and
// the piece sets is restored.
[[gnu::noinline]] void uncastleChess960(Position& position, Square from, Square to) {
  const CastlingDestinations destinations = chess960CastlingDestinations(from, to);
  const Piece king = pieceOf(KING, position.activeColour);
  const Piece rook = pieceOf(ROOK, position.activeColour);
  position.board[destinations.king] = position.board[destinations.rook] = NO_PIECE;
  position.board[from] = king;
  position.board[to] = rook;
  position.piecesOfType[king] = (position.piecesOfType[king] & ~bitOf(destinations.king)) | bitOf(from);
  position.piecesOfType[rook] = (position.piecesOfType[rook] & ~bitOf(destinations.rook)) | bitOf(to);
}

#ifndef NDEBUG
template <typename T, std::size_t N>
bool sameValues(const T (&a)[N], const T (&b)[N]) {
  return std::equal(a, a + N, b);
}

// Whether the record holds this position's node state: saved for the node the move
// is made from, and so what the unmake will bring back.
bool holdsNodeStateOf(const PlyRecord& record, const Position& position) {
  return record.activeColour == position.activeColour && record.castlingRights == position.castlingRights &&
         record.enPassantSquare == position.enPassantSquare && record.moveNumber == position.moveNumber &&
         record.halfMoveClock == position.halfMoveClock && record.allPieces == position.allPieces &&
         sameValues(record.piecesOfColour, position.piecesOfColour) &&
         sameValues(record.kingSquare, position.kingSquare) &&
         sameValues(record.numberOfPieces, position.numberOfPieces) &&
         sameValues(record.numberOfPawns, position.numberOfPawns) &&
         record.materialSignature == position.materialSignature &&
         sameValues(record.openingValue, position.openingValue) &&
         sameValues(record.endgameValue, position.endgameValue) && record.hashKey == position.hashKey &&
         record.pawnHashKey == position.pawnHashKey;
}
#endif

}  // namespace

int makeMove(Position& position, PlyRecord& record, Move move, std::uint64_t keyAfter) {
#ifndef NDEBUG
  assert(holdsNodeStateOf(record, position));
  assert(keyAfter == keyAfterMove(position, move));
  record.moveOutstanding = 1;
  record.keyAfterOutstandingMove = keyAfter;
#endif
  record.currentMove = move;
  position.hashKey = keyAfter;
  const Square enPassantBefore = position.enPassantSquare;
  position.enPassantSquare = NO_SQUARE;
  const int mover = position.activeColour;
  position.activeColour = 1 - mover;

  const Square from = moveFrom(move);
  const Square to = moveTo(move);
  if (from == to) return 0;  // the null move

  const Piece piece = position.board[from];
  const Piece captured = position.board[to];
  record.capturedPiece = captured;

  // The mover goes from f to t (a promotion exchanges it on t afterwards).
  const Bitboard fromAndTo = bitOf(from) | bitOf(to);
  position.piecesOfColour[mover] ^= fromAndTo;
  position.piecesOfType[piece] ^= fromAndTo;
  if (position.castlingRights != 0) {
    position.castlingRights &= position.castling.mask[from] & position.castling.mask[to];
  }
  position.halfMoveClock += 1;
  position.board[to] = piece;
  position.board[from] = NO_PIECE;
  const PieceSquarePair* pieceValues = pieceSquareValue[piece];
  position.openingValue[mover] += pieceValues[to].opening - pieceValues[from].opening;
  position.endgameValue[mover] += pieceValues[to].endgame - pieceValues[from].endgame;

  if (captured != NO_PIECE) removeCapturedPiece(position, captured, to);

  int result = 0;
  const Piece kind = kindOf(piece);
  if (kind == PAWN) {
    finishPawnMove(position, record, move, piece, enPassantBefore);
  } else if (kind == KING) {
    position.kingSquare[mover] = to;
    if (captured != NO_PIECE && colourOf(captured) == mover) [[unlikely]] {
      result = castleChess960(position, record, mover, from, to);  // the king took its own rook
    } else if (to - from == 2 || from - to == 2) {
      result = castleRook(position, record, from, to);
    }
  }

  position.allPieces = position.piecesOfColour[WHITE] | position.piecesOfColour[BLACK];
  return result;
}

void unmakeMove(Position& position, PlyRecord& record) {
#ifndef NDEBUG
  // Taken back from the record it was made from, from the position it led to.
  assert(record.moveOutstanding == 1);
  assert(position.hashKey == record.keyAfterOutstandingMove);
  record.moveOutstanding = 0;
#endif
  // Every field but the board and the piece sets comes back whole from the node's save.
  auto* fields = reinterpret_cast<std::uint8_t*>(&position);
  const auto* saved = reinterpret_cast<const std::uint8_t*>(&record);
  std::memcpy(fields + NODE_STATE_FIRST, saved + NODE_STATE_FIRST_IN_RECORD, NODE_STATE_FIRST_SIZE);
  std::memcpy(fields + NODE_STATE_SECOND, saved + NODE_STATE_SECOND_IN_RECORD, NODE_STATE_SECOND_SIZE);

  const Move move = record.currentMove;
  const Square from = moveFrom(move);
  const Square to = moveTo(move);
  if (from == to) return;

  const Bitboard fromBit = bitOf(from);
  const Bitboard toBit = bitOf(to);
  const Piece placed = position.board[to];
  const Piece captured = record.capturedPiece;
  position.board[to] = captured;

  Piece moved = placed;
  if (movePromotion(move) != 0) {
    if (movePromotion(move) == KING) [[unlikely]] {
      uncastleChess960(position, from, to);
      return;
    }
    moved = record.restorePiece[0];
    position.piecesOfType[placed] &= ~toBit;
    position.piecesOfType[moved] |= fromBit;
  } else {
    position.piecesOfType[placed] ^= fromBit | toBit;
  }
  position.board[from] = moved;

  if (captured != NO_PIECE) {
    position.piecesOfType[captured] |= toBit;
    return;
  }

  if (to == position.enPassantSquare && kindOf(moved) == PAWN) {
    const Square victimSquare = record.restoreSquare[0];
    position.board[victimSquare] = record.restorePiece[0];
    position.piecesOfType[record.restorePiece[0]] |= bitOf(victimSquare);
    return;
  }

  if (kindOf(moved) == KING && (to - from == 2 || from - to == 2)) {
    const Piece rook = record.restorePiece[0];
    position.board[record.restoreSquare[0]] = rook;
    position.board[record.restoreSquare[1]] = record.restorePiece[1];
    position.piecesOfType[rook] |= bitOf(record.restoreSquare[0]);
    position.piecesOfType[rook] &= ~bitOf(record.restoreSquare[1]);
  }
}
