#include "board/make_move.h"

#include "board/bitboard.h"
#include "board/position.h"
#include "board/zobrist.h"
#include "eval/piece_square.h"
#include "search/search_context.h"

namespace {

// Whether colour `by` attacks the square, with the occupancy the castling test
// prescribes (the board before the move).
inline bool attackedBy(const Position& position, Square square, int by, Bitboard occupancy) {
  const Bitboard* pieces = position.piecesOfType;
  if (rookAttacks(square, occupancy) & (pieces[ROOK | by] | pieces[QUEEN | by])) return true;
  if (bishopAttacks(square, occupancy) & (pieces[BISHOP | by] | pieces[QUEEN | by])) return true;
  if (bitboards.pieceAttacks[PAWN | (1 - by)][square] & pieces[PAWN | by]) return true;
  if (bitboards.pieceAttacks[KNIGHT][square] & pieces[KNIGHT | by]) return true;
  return (bitboards.pieceAttacks[KING][square] & pieces[KING | by]) != 0;
}

inline void addPieceSquare(Position& position, int colour, Piece piece, Square square) {
  position.openingValue[colour] += pieceSquareValue[piece][square].opening;
  position.endgameValue[colour] += pieceSquareValue[piece][square].endgame;
}

inline void subtractPieceSquare(Position& position, int colour, Piece piece, Square square) {
  position.openingValue[colour] -= pieceSquareValue[piece][square].opening;
  position.endgameValue[colour] -= pieceSquareValue[piece][square].endgame;
}

template <bool SAVE_ALL>
int makeMoveImpl(SearchContext& context, Move move) {
  Position& position = context.position;
  PlyRecord& record = context.plyRecords[context.ply];
  context.ply += 1;
  record.hashKey = position.hashKey;
  context.keyHistory[context.ply + 99] = position.hashKey;
  record.currentMove = move;

  const Square from = moveFrom(move);
  const Square to = moveTo(move);
  const int mover = position.activeColour;
  const int opponent = 1 - mover;
  const Square enPassantBefore = position.enPassantSquare;

  position.hashKey = ~position.hashKey;
  if (enPassantBefore != NO_SQUARE) position.hashKey ^= zobristKeys[0][enPassantBefore];
  if constexpr (SAVE_ALL) {
    record.pawnHashKey = position.pawnHashKey;
    record.enPassantSquare = enPassantBefore;
  }
  position.enPassantSquare = NO_SQUARE;
  position.activeColour = opponent;

  if (from == to) return 0;  // the null move

  const Piece piece = position.board[from];
  const Piece captured = position.board[to];
  record.capturedPiece = captured;
  if constexpr (SAVE_ALL) {
    record.kingSquare = position.kingSquare[mover];
    record.castlingRights = position.castlingRights;
    record.halfMoveClock = position.halfMoveClock;
    record.allPieces = position.allPieces;
    record.piecesOfColour[WHITE] = position.piecesOfColour[WHITE];
    record.piecesOfColour[BLACK] = position.piecesOfColour[BLACK];
  }

  const Bitboard fromBit = bitboards.squareBit[from];
  const Bitboard toBit = bitboards.squareBit[to];
  position.piecesOfColour[mover] ^= fromBit | toBit;
  position.piecesOfType[piece] &= ~fromBit;
  position.hashKey ^= zobristKeys[piece][from] ^ zobristKeys[piece][to];

  const std::uint8_t oldRights = position.castlingRights;
  const std::uint8_t newRights =
      oldRights & positionTables.castlingMask[from] & positionTables.castlingMask[to];
  if (newRights != oldRights) {
    position.hashKey ^= zobristKeys[0][oldRights] ^ zobristKeys[0][newRights];
    position.castlingRights = newRights;
  }

  position.halfMoveClock += 1;
  position.board[to] = piece;
  position.board[from] = NO_PIECE;

  if constexpr (SAVE_ALL) {
    record.openingValue[mover] = position.openingValue[mover];
    record.endgameValue[mover] = position.endgameValue[mover];
  }
  position.openingValue[mover] += pieceSquareValue[piece][to].opening - pieceSquareValue[piece][from].opening;
  position.endgameValue[mover] += pieceSquareValue[piece][to].endgame - pieceSquareValue[piece][from].endgame;

  if (captured != NO_PIECE) {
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
    position.hashKey ^= zobristKeys[captured][to];
    if constexpr (SAVE_ALL) {
      record.openingValue[opponent] = position.openingValue[opponent];
      record.endgameValue[opponent] = position.endgameValue[opponent];
    }
    subtractPieceSquare(position, opponent, captured, to);
  }

  int result = 0;
  const Piece kind = kindOf(piece);
  if (kind == PAWN) {
    position.halfMoveClock = 0;
    position.pawnHashKey ^= zobristKeys[piece][from] ^ zobristKeys[piece][to];
    if (bitboards.squareDistance[from][to] == 2) {
      position.enPassantSquare = (from + to) / 2;
      position.hashKey ^= zobristKeys[0][position.enPassantSquare];
    } else if (to == enPassantBefore) {
      const Square victimSquare = to + 8 * (rankOf(from) - rankOf(to));
      const Piece victim = position.board[victimSquare];
      record.restorePiece[0] = victim;
      record.restoreSquare[0] = victimSquare;
      const Bitboard victimBit = bitboards.squareBit[victimSquare];
      position.piecesOfColour[opponent] &= ~victimBit;
      position.piecesOfType[victim] &= ~victimBit;
      position.hashKey ^= zobristKeys[victim][victimSquare];
      position.pawnHashKey ^= zobristKeys[victim][victimSquare];
      if constexpr (SAVE_ALL) {
        record.openingValue[opponent] = position.openingValue[opponent];
        record.endgameValue[opponent] = position.endgameValue[opponent];
      }
      subtractPieceSquare(position, opponent, victim, victimSquare);
      position.board[victimSquare] = NO_PIECE;
      position.numberOfPieces[opponent] -= 1;
      position.numberOfPawns[opponent] -= 1;
    } else if (movePromotion(move) != 0) {
      const Piece promoted = movePromotion(move) | mover;
      record.restorePiece[0] = piece;
      record.restoreSquare[0] = from;
      position.board[to] = promoted;
      position.numberOfPawns[mover] -= 1;
      position.materialSignature += positionTables.materialSignatureUnit[promoted];
      position.hashKey ^= zobristKeys[piece][to] ^ zobristKeys[promoted][to];
      position.pawnHashKey ^= zobristKeys[piece][to];
      addPieceSquare(position, mover, promoted, to);
      subtractPieceSquare(position, mover, piece, to);
    }
  } else if (kind == KING) {
    position.kingSquare[mover] = to;
    if (bitboards.squareDistance[from][to] == 2) {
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
      const Bitboard rookBits = bitboards.squareBit[rookFrom] | bitboards.squareBit[rookTo];
      position.piecesOfColour[mover] ^= rookBits;
      position.piecesOfType[rook] ^= rookBits;
      position.hashKey ^= zobristKeys[rook][rookFrom] ^ zobristKeys[rook][rookTo];
      addPieceSquare(position, mover, rook, rookTo);
      subtractPieceSquare(position, mover, rook, rookFrom);
      // allPieces still holds the board before the move.
      if (attackedBy(position, from, opponent, position.allPieces) ||
          attackedBy(position, rookTo, opponent, position.allPieces)) {
        result = 1;
      }
    }
  }

  position.piecesOfType[position.board[to]] |= toBit;
  position.allPieces = position.piecesOfColour[WHITE] | position.piecesOfColour[BLACK];
  return result;
}

}  // namespace

void saveNodeState(SearchContext& context) {
  const Position& position = context.position;
  PlyRecord& record = context.plyRecords[context.ply];
  record.enPassantSquare = position.enPassantSquare;
  record.kingSquare = position.kingSquare[position.activeColour];
  record.castlingRights = position.castlingRights;
  record.halfMoveClock = position.halfMoveClock;
  record.allPieces = position.allPieces;
  record.piecesOfColour[WHITE] = position.piecesOfColour[WHITE];
  record.piecesOfColour[BLACK] = position.piecesOfColour[BLACK];
  record.pawnHashKey = position.pawnHashKey;
  record.openingValue[WHITE] = position.openingValue[WHITE];
  record.openingValue[BLACK] = position.openingValue[BLACK];
  record.endgameValue[WHITE] = position.endgameValue[WHITE];
  record.endgameValue[BLACK] = position.endgameValue[BLACK];
}

int makeMove(SearchContext& context, Move move) { return makeMoveImpl<true>(context, move); }

int makeMoveInSearch(SearchContext& context, Move move) { return makeMoveImpl<false>(context, move); }

void unmakeMove(SearchContext& context) {
  Position& position = context.position;
  context.ply -= 1;
  const PlyRecord& record = context.plyRecords[context.ply];
  const Move move = record.currentMove;
  const Square from = moveFrom(move);
  const Square to = moveTo(move);

  const int mover = 1 - position.activeColour;
  const int opponent = 1 - mover;
  position.activeColour = mover;
  position.enPassantSquare = record.enPassantSquare;
  position.hashKey = record.hashKey;
  if (from == to) return;

  position.pawnHashKey = record.pawnHashKey;
  const Bitboard toBit = bitboards.squareBit[to];
  position.piecesOfType[position.board[to]] &= ~toBit;
  position.kingSquare[mover] = record.kingSquare;
  position.board[from] = position.board[to];
  position.board[to] = record.capturedPiece;

  if (movePromotion(move) != 0) {
    position.numberOfPawns[mover] += 1;
    position.materialSignature -= positionTables.materialSignatureUnit[position.board[from]];
    position.board[from] = record.restorePiece[0];
  }

  position.piecesOfType[position.board[from]] |= bitboards.squareBit[from];
  position.halfMoveClock = record.halfMoveClock;
  position.castlingRights = record.castlingRights;
  position.piecesOfColour[WHITE] = record.piecesOfColour[WHITE];
  position.piecesOfColour[BLACK] = record.piecesOfColour[BLACK];
  position.allPieces = record.allPieces;
  position.openingValue[mover] = record.openingValue[mover];
  position.endgameValue[mover] = record.endgameValue[mover];

  const Piece captured = record.capturedPiece;
  if (captured != NO_PIECE) {
    position.piecesOfType[captured] |= toBit;
    position.numberOfPieces[opponent] += 1;
    if (kindOf(captured) == PAWN) {
      position.numberOfPawns[opponent] += 1;
    } else {
      position.materialSignature += positionTables.materialSignatureUnit[captured];
    }
    position.openingValue[opponent] = record.openingValue[opponent];
    position.endgameValue[opponent] = record.endgameValue[opponent];
    return;
  }

  const Piece moved = position.board[from];
  if (to == position.enPassantSquare && kindOf(moved) == PAWN) {
    const Square victimSquare = record.restoreSquare[0];
    position.board[victimSquare] = record.restorePiece[0];
    position.piecesOfType[record.restorePiece[0]] |= bitboards.squareBit[victimSquare];
    position.numberOfPieces[opponent] += 1;
    position.numberOfPawns[opponent] += 1;
    position.openingValue[opponent] = record.openingValue[opponent];
    position.endgameValue[opponent] = record.endgameValue[opponent];
    return;
  }

  if (kindOf(moved) == KING && bitboards.squareDistance[from][to] == 2) {
    const Piece rook = record.restorePiece[0];
    position.board[record.restoreSquare[0]] = rook;
    position.board[record.restoreSquare[1]] = record.restorePiece[1];
    position.piecesOfType[rook] |= bitboards.squareBit[record.restoreSquare[0]];
    position.piecesOfType[rook] &= ~bitboards.squareBit[record.restoreSquare[1]];
  }
}
