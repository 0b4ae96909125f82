#include "board/make_move.h"

#include <cstring>

#include "board/bitboard.h"
#include "board/position.h"
#include "board/zobrist.h"
#include "eval/king_safety.h"
#include "eval/pawn_structure.h"
#include "eval/piece_square.h"
#include "search/search_context.h"
#include "search/transposition_table.h"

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

inline Bitboard bitOf(Square square) { return Bitboard{1} << square; }

// The captured piece leaves the to-square. Returns the change of the hash key.
// Inlined by force, like the pawn move's part: a call costs the make more than the
// code it would save.
[[gnu::always_inline]] inline std::uint64_t removeCapturedPiece(Position& position, Piece captured, Square to) {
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
  return zobristKeys[captured][to];
}

// A pawn move's own effects: the pawn key, the double step's en-passant square, the
// pawn taken en passant, the promotion. Returns the change of the hash key.
[[gnu::always_inline]] inline std::uint64_t finishPawnMove(Position& position, PlyRecord& record, Move move,
                                                           Piece pawn, Square enPassantBefore) {
  const Square from = moveFrom(move);
  const Square to = moveTo(move);
  const int mover = colourOf(pawn);
  position.halfMoveClock = 0;
  position.pawnHashKey ^= zobristKeys[pawn][from] ^ zobristKeys[pawn][to];
  if ((from ^ to) == 16) {  // the double step
    const Square enPassant = (from + to) / 2;
    position.enPassantSquare = enPassant;
    return zobristKeys[0][enPassant];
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
    return zobristKeys[victim][victimSquare];
  }
  if (movePromotion(move) == 0) return 0;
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
  return zobristKeys[pawn][to] ^ zobristKeys[promoted][to];
}

struct CastlingResult {
  std::uint64_t keyChange;
  int startedOrCrossedAttacked;
};

// The rook's half of castling, and the test whether the king started on or crossed
// an attacked square (with allPieces still as before the move).
[[gnu::noinline]] CastlingResult castleRook(Position& position, PlyRecord& record, Square from, Square to) {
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
  const bool attacked = attackedBy(position, from, opponent, position.allPieces) ||
                        attackedBy(position, rookTo, opponent, position.allPieces);
  return {zobristKeys[rook][rookFrom] ^ zobristKeys[rook][rookTo], attacked ? 1 : 0};
}

// Starts loading the table entries the next node reads first: its bucket of the
// transposition table (unless already loading or not wanted), and when pawns, a king
// or castling rights changed, its pawn hash and shelter entries (otherwise they are
// this node's, already in the cache). Inlined by force, like the prefetches
// themselves, or GCC drops the call.
[[gnu::always_inline]] inline void prefetchNextNode(const SearchContext& context, bool loadBucket, bool pawnsChanged,
                                                   bool shelterChanged) {
  const Position& position = context.position;
  if (loadBucket && context.transpositionTable->entries != nullptr) {
    prefetchEntry(*context.transpositionTable, position.hashKey);
  }
  if (pawnsChanged && context.pawnHashTable != nullptr) {
    prefetchPawnHashEntry(context.pawnHashTable, position.pawnHashKey);
  }
  if ((pawnsChanged || shelterChanged) && context.evaluationCache != nullptr) {
    for (int colour = WHITE; colour <= BLACK; ++colour) {
      if (kingSafetyActive(position, colour)) {
        prefetchShelterCacheEntry(context.evaluationCache, shelterCacheKey(position, colour));
      }
    }
  }
}

// The node's undo fields: the en-passant square the search reads back, and the two
// runs of position fields the unmake copies back whole.
inline void saveState(const Position& position, PlyRecord& record) {
  const auto* fields = reinterpret_cast<const std::uint8_t*>(&position);
  record.enPassantSquare = position.enPassantSquare;
  std::memcpy(record.nodeStateFirst, fields + NODE_STATE_FIRST, NODE_STATE_FIRST_SIZE);
  std::memcpy(record.nodeStateSecond, fields + NODE_STATE_SECOND, NODE_STATE_SECOND_SIZE);
}

// SAVE_ALL: the move saves the node's undo fields itself. LOAD_BUCKET: the next node
// probes the transposition table, so its bucket is worth loading early (a quiescence
// node never probes it).
template <bool SAVE_ALL, bool LOAD_BUCKET>
int makeMoveImpl(SearchContext& context, Move move) {
  Position& position = context.position;
  const int ply = context.ply;
  PlyRecord& record = context.plyRecords[ply];
  if constexpr (SAVE_ALL) saveState(position, record);
  context.ply = ply + 1;
  const std::uint64_t keyBefore = position.hashKey;
  context.keyHistory[ply + 100] = keyBefore;
  record.currentMove = move;

  const Square enPassantBefore = position.enPassantSquare;
  std::uint64_t hashKey = ~keyBefore;
  if (enPassantBefore != NO_SQUARE) hashKey ^= zobristKeys[0][enPassantBefore];
  position.enPassantSquare = NO_SQUARE;
  const int mover = position.activeColour;
  position.activeColour = 1 - mover;

  const Square from = moveFrom(move);
  const Square to = moveTo(move);
  if (from == to) {  // the null move
    position.hashKey = hashKey;
    if constexpr (!SAVE_ALL) prefetchNextNode(context, LOAD_BUCKET, false, false);
    return 0;
  }

  const Piece piece = position.board[from];
  const Piece captured = position.board[to];
  const std::uint64_t pawnKeyBefore = position.pawnHashKey;
  record.capturedPiece = captured;

  // The mover goes from f to t (a promotion exchanges it on t afterwards).
  const Bitboard fromAndTo = bitOf(from) | bitOf(to);
  position.piecesOfColour[mover] ^= fromAndTo;
  position.piecesOfType[piece] ^= fromAndTo;
  hashKey ^= zobristKeys[piece][from] ^ zobristKeys[piece][to];
  const std::uint8_t oldRights = position.castlingRights;
  if (oldRights != 0) {
    const std::uint8_t newRights = oldRights & positionTables.castlingMask[from] & positionTables.castlingMask[to];
    if (newRights != oldRights) {
      hashKey ^= zobristKeys[0][oldRights] ^ zobristKeys[0][newRights];
      position.castlingRights = newRights;
    }
  }
  // The next node's key as it is for all but the pawns' and castling's own effects:
  // its bucket starts loading while the rest of the move is made.
  const std::uint64_t earlyKey = captured != NO_PIECE ? hashKey ^ zobristKeys[captured][to] : hashKey;
  if constexpr (!SAVE_ALL && LOAD_BUCKET) {
    if (context.transpositionTable->entries != nullptr) prefetchEntry(*context.transpositionTable, earlyKey);
  }
  position.halfMoveClock += 1;
  position.board[to] = piece;
  position.board[from] = NO_PIECE;
  const PieceSquarePair* pieceValues = pieceSquareValue[piece];
  position.openingValue[mover] += pieceValues[to].opening - pieceValues[from].opening;
  position.endgameValue[mover] += pieceValues[to].endgame - pieceValues[from].endgame;

  if (captured != NO_PIECE) hashKey ^= removeCapturedPiece(position, captured, to);

  int result = 0;
  const Piece kind = kindOf(piece);
  if (kind == PAWN) {
    hashKey ^= finishPawnMove(position, record, move, piece, enPassantBefore);
  } else if (kind == KING) {
    position.kingSquare[mover] = to;
    if (to - from == 2 || from - to == 2) {
      const CastlingResult castling = castleRook(position, record, from, to);
      hashKey ^= castling.keyChange;
      result = castling.startedOrCrossedAttacked;
    }
  }

  position.allPieces = position.piecesOfColour[WHITE] | position.piecesOfColour[BLACK];
  position.hashKey = hashKey;
  if constexpr (!SAVE_ALL) {
    prefetchNextNode(context, LOAD_BUCKET && hashKey != earlyKey, position.pawnHashKey != pawnKeyBefore,
                     kind == KING || position.castlingRights != oldRights);
  }
  return result;
}

}  // namespace

void saveNodeState(SearchContext& context) { saveState(context.position, context.plyRecords[context.ply]); }

int makeMove(SearchContext& context, Move move) { return makeMoveImpl<true, false>(context, move); }

int makeMoveInSearch(SearchContext& context, Move move) { return makeMoveImpl<false, true>(context, move); }

int makeMoveBeforeQuiescence(SearchContext& context, Move move) { return makeMoveImpl<false, false>(context, move); }

void unmakeMove(SearchContext& context) {
  Position& position = context.position;
  const int ply = context.ply - 1;
  context.ply = ply;
  const PlyRecord& record = context.plyRecords[ply];

  // Every field but the board and the piece sets comes back whole from the node's save.
  auto* fields = reinterpret_cast<std::uint8_t*>(&position);
  std::memcpy(fields + NODE_STATE_FIRST, record.nodeStateFirst, NODE_STATE_FIRST_SIZE);
  std::memcpy(fields + NODE_STATE_SECOND, record.nodeStateSecond, NODE_STATE_SECOND_SIZE);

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
