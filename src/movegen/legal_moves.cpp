#include "movegen/legal_moves.h"

#include <bit>

#include "board/attacks.h"
#include "board/bitboard.h"
#include "board/castling.h"
#include "board/position.h"

namespace {

constexpr Bitboard FILE_A = 0x0101010101010101ULL;
constexpr Bitboard FILE_H = FILE_A << 7;
constexpr Bitboard RANK_1 = 0xFFULL;

constexpr Bitboard rankMask(int rank) { return RANK_1 << (8 * rank); }
constexpr Bitboard bitOf(Square square) { return Bitboard{1} << square; }

// A shift by a signed step, towards h8 for positive steps.
template <int STEP>
constexpr Bitboard shifted(Bitboard bitboard) {
  if constexpr (STEP > 0) {
    return bitboard << STEP;
  } else {
    return bitboard >> -STEP;
  }
}

// Takes the moves down one by one.
struct MoveWriter {
  Move* moves;
  int count = 0;

  void add(Square from, Square to) { moves[count++] = makeMoveWord(from, to); }
  void pieceMoves(Square from, Bitboard targets) {
    while (targets != 0) add(from, popHighestSquare(targets));
  }
  // Pawn moves of many pawns at once, each target `step` squares beyond its pawn.
  void pawnMoves(Bitboard targets, int step) {
    while (targets != 0) {
      const Square to = popHighestSquare(targets);
      add(to - step, to);
    }
  }
  void promotionsTo(Square from, Square to) {
    moves[count++] = makeMoveWord(from, to, QUEEN);
    moves[count++] = makeMoveWord(from, to, ROOK);
    moves[count++] = makeMoveWord(from, to, BISHOP);
    moves[count++] = makeMoveWord(from, to, KNIGHT);
  }
  void promotions(Bitboard targets, int step) {
    while (targets != 0) {
      const Square to = popHighestSquare(targets);
      promotionsTo(to - step, to);
    }
  }
  void promotionsFrom(Square from, Bitboard targets) {
    while (targets != 0) promotionsTo(from, popHighestSquare(targets));
  }
};

// Only counts: a set of targets is its number of squares, four per promotion square.
struct MoveCounter {
  int count = 0;

  void add(Square, Square) { ++count; }
  void pieceMoves(Square, Bitboard targets) { count += std::popcount(targets); }
  void pawnMoves(Bitboard targets, int) { count += std::popcount(targets); }
  void promotions(Bitboard targets, int) { count += 4 * std::popcount(targets); }
  void promotionsFrom(Square, Bitboard targets) { count += 4 * std::popcount(targets); }
};

// Chess960 castling, the king taking its rook, out of check: the squares the king
// crosses as the board stands, as for standard castling, but its destination with
// king and rook moved, since the rook may have stood in a line onto it.
template <int US, typename Sink>
void addChess960Castlings(const Position& position, Sink& sink) {
  const Square king = position.kingSquare[US];
  Bitboard rooks = castlingTargetsOf(position, US);
  while (rooks != 0) {
    const Square rook = popHighestSquare(rooks);
    const CastlingDestinations to = chess960CastlingDestinations(king, rook);
    const Bitboard after = (position.allPieces & ~bitOf(king) & ~bitOf(rook)) | bitOf(to.king) | bitOf(to.rook);
    bool safe = !isSquareAttacked(position, to.king, 1 - US, after);
    for (Bitboard crossed = bitboards.squaresBetween[king][to.king]; safe && crossed != 0;) {
      safe = !isSquareAttacked(position, popHighestSquare(crossed), 1 - US, position.allPieces);
    }
    if (safe) sink.add(king, rook);
  }
}

template <int US, typename Sink>
void generate(const Position& position, Sink& sink) {
  constexpr int THEM = 1 - US;
  constexpr int UP = US == WHITE ? 8 : -8;
  constexpr int UP_TOWARDS_A = US == WHITE ? 7 : -9;
  constexpr int UP_TOWARDS_H = US == WHITE ? 9 : -7;
  constexpr Bitboard DOUBLE_STEP_RANK = rankMask(US == WHITE ? 2 : 5);  // where a double step passes
  constexpr Bitboard LAST_RANK = rankMask(US == WHITE ? 7 : 0);

  const BitboardTables& tables = bitboards;
  const Bitboard* pieces = position.piecesOfType;
  const Bitboard own = position.piecesOfColour[US];
  const Bitboard enemy = position.piecesOfColour[THEM];
  const Bitboard occupied = position.allPieces;
  const Bitboard empty = ~occupied;
  const Square king = position.kingSquare[US];

  // The checkers, and the own pieces pinned to the king.
  const Bitboard checkers = attackersOf(position, king, occupied, THEM);
  const Bitboard pinned = pinnedPieces(position, US);

  // King moves, tested with the king off the board: a step back along a checking line
  // stays attacked.
  const Bitboard withoutKing = occupied ^ bitOf(king);
  Bitboard kingTargets = tables.pieceAttacks[KING][king] & ~own;
  while (kingTargets != 0) {
    const Square to = popHighestSquare(kingTargets);
    if (!isSquareAttacked(position, to, THEM, withoutKing)) sink.add(king, to);
  }
  if ((checkers & (checkers - 1)) != 0) return;  // in double check only the king moves

  // The squares the other pieces may go to: anything not their own, or in check the
  // checker and the squares between it and the king.
  Bitboard targetMask = ~own;
  if (checkers != 0) {
    targetMask = checkers | tables.squaresBetween[king][std::countr_zero(checkers)];
  } else {
    // Castling: the king may not cross or land on an attacked square. The board as it
    // stands serves for the test: the only line onto those squares through the king's
    // own is the back rank from the far side, and a slider there would be giving check.
    if ((position.castlingRights & castlingRightsOfColour[US]) != 0) {
      if (position.castling.chess960 != 0) [[unlikely]] {
        addChess960Castlings<US>(position, sink);
      } else {
        Bitboard destinations = castlingTargetsOf(position, US);
        while (destinations != 0) {
          const Square to = popHighestSquare(destinations);
          if (!isSquareAttacked(position, (king + to) / 2, THEM, occupied) &&
              !isSquareAttacked(position, to, THEM, occupied)) {
            sink.add(king, to);
          }
        }
      }
    }
    // Pinned pieces move along their pin line only (a pinned knight not at all). In
    // check they cannot move: their line and the checker's meet only at the king.
    Bitboard pinnedLeft = pinned;
    while (pinnedLeft != 0) {
      const Square from = popHighestSquare(pinnedLeft);
      const Bitboard line = (tables.squaresBetween[king][from] | tables.squaresBehind[from][king]) & targetMask;
      switch (kindOf(position.board[from])) {
        case PAWN: {
          Bitboard targets = shifted<UP>(bitOf(from)) & empty;
          targets |= shifted<UP>(targets & DOUBLE_STEP_RANK) & empty;
          targets |= tables.pieceAttacks[PAWN | US][from] & enemy;
          targets &= line;
          if ((targets & LAST_RANK) != 0) {
            sink.promotionsFrom(from, targets);
          } else {
            sink.pieceMoves(from, targets);
          }
          break;
        }
        case BISHOP: sink.pieceMoves(from, bishopAttacks(from, occupied) & line); break;
        case ROOK: sink.pieceMoves(from, rookAttacks(from, occupied) & line); break;
        case QUEEN: sink.pieceMoves(from, queenAttacks(from, occupied) & line); break;
        default: break;
      }
    }
  }

  // Pieces that are not pinned.
  const Bitboard free = ~pinned;
  Bitboard knights = pieces[KNIGHT | US] & free;
  while (knights != 0) {
    const Square from = popHighestSquare(knights);
    sink.pieceMoves(from, tables.pieceAttacks[KNIGHT][from] & targetMask);
  }
  Bitboard diagonalMovers = (pieces[BISHOP | US] | pieces[QUEEN | US]) & free;
  while (diagonalMovers != 0) {
    const Square from = popHighestSquare(diagonalMovers);
    sink.pieceMoves(from, bishopAttacks(from, occupied) & targetMask);
  }
  Bitboard straightMovers = (pieces[ROOK | US] | pieces[QUEEN | US]) & free;
  while (straightMovers != 0) {
    const Square from = popHighestSquare(straightMovers);
    sink.pieceMoves(from, rookAttacks(from, occupied) & targetMask);
  }

  // Pawns that are not pinned, all at once.
  const Bitboard pawns = pieces[PAWN | US] & free;
  Bitboard single = shifted<UP>(pawns) & empty;
  const Bitboard twice = shifted<UP>(single & DOUBLE_STEP_RANK) & empty & targetMask;
  single &= targetMask;
  const Bitboard towardsA = shifted<UP_TOWARDS_A>(pawns & ~FILE_A) & enemy & targetMask;
  const Bitboard towardsH = shifted<UP_TOWARDS_H>(pawns & ~FILE_H) & enemy & targetMask;
  sink.pawnMoves(single & ~LAST_RANK, UP);
  sink.pawnMoves(twice, 2 * UP);
  sink.pawnMoves(towardsA & ~LAST_RANK, UP_TOWARDS_A);
  sink.pawnMoves(towardsH & ~LAST_RANK, UP_TOWARDS_H);
  if (((single | towardsA | towardsH) & LAST_RANK) != 0) {
    sink.promotions(single & LAST_RANK, UP);
    sink.promotions(towardsA & LAST_RANK, UP_TOWARDS_A);
    sink.promotions(towardsH & LAST_RANK, UP_TOWARDS_H);
  }

  // En passant, pinned pawn or not, by the full test: with both pawns gone from their
  // squares, no enemy piece may reach the king (that also settles a check, and the
  // rank the two pawns leave together).
  const Square target = position.enPassantSquare;
  if (target != NO_SQUARE) {
    const Square victim = target - UP;
    Bitboard capturers = tables.pieceAttacks[PAWN | THEM][target] & pieces[PAWN | US];
    while (capturers != 0) {
      const Square from = popHighestSquare(capturers);
      const Bitboard after = (occupied ^ bitOf(from) ^ bitOf(victim)) | bitOf(target);
      if ((attackersOf(position, king, after, THEM) & after) == 0) sink.add(from, target);
    }
  }
}

template <typename Sink>
void generateForSideToMove(const Position& position, Sink& sink) {
  if (position.activeColour == WHITE) {
    generate<WHITE>(position, sink);
  } else {
    generate<BLACK>(position, sink);
  }
}

}  // namespace

int generateLegalMoves(const Position& position, Move* moves) {
  MoveWriter writer{moves};
  generateForSideToMove(position, writer);
  return writer.count;
}

int countLegalMoves(const Position& position) {
  MoveCounter counter;
  generateForSideToMove(position, counter);
  return counter.count;
}
