/*
 * Answers questions about a position, or about one move in it, without changing the position
 * passed in. isLegalMove filters with isPseudoLegalMove and then plays the move on a copy, while
 * moveGivesCheck derives the occupancy after the move from bitboards and plays nothing. The
 * bitboard tables and the position's derived fields, such as allPieces and kingSquare, must be
 * filled beforehand.
 */
#include "board/legality.h"

#include "board/bitboard.h"
#include "board/make_move.h"
#include "board/position.h"

bool sideToMoveInCheck(const Position& position) {
  const int colour = position.activeColour;
  return isSquareAttacked(position, position.kingSquare[colour], 1 - colour, position.allPieces);
}

bool isPseudoLegalMove(const Position& position, Move move) {
  const Square from = moveFrom(move);
  const Square to = moveTo(move);
  const Piece promotion = movePromotion(move);
  const Piece piece = position.board[from];
  const int colour = position.activeColour;
  if (piece == NO_PIECE || colourOf(piece) != colour) return false;

  const Piece kind = kindOf(piece);
  // A pawn leaving this rank must name the piece it becomes; every other move must name none.
  const bool onSeventh = (bitboards.promotionRank[colour] & bitboards.squareBit[from]) != 0;
  if (kind == PAWN && onSeventh) {
    if (promotion != QUEEN && promotion != BISHOP && promotion != ROOK && promotion != KNIGHT) return false;
  } else if (promotion != 0) {
    return false;
  }

  Bitboard targets = 0;
  Bitboard occupancy = position.allPieces;
  switch (kind) {
    case PAWN: {
      // Pawn attacks are kept below only on occupied squares, so the en-passant square has to
      // count as occupied for the capture to reach it.
      if (position.enPassantSquare != NO_SQUARE) occupancy |= bitboards.squareBit[position.enPassantSquare];
      const int step = colour == WHITE ? 8 : -8;
      const Square single = from + step;
      if (single < 0 || single > 63) return false;  // a pawn on its last rank moves nowhere
      if ((occupancy & bitboards.squareBit[single]) == 0) {
        targets |= bitboards.squareBit[single];
        const int startRank = colour == WHITE ? 1 : 6;
        const Square twice = single + step;
        // The rank test comes first so that squareBit is not indexed past its end: for a white
        // pawn on e7 (52), twice is 68.
        if (rankOf(from) == startRank && (occupancy & bitboards.squareBit[twice]) == 0) {
          targets |= bitboards.squareBit[twice];
        }
      }
      targets |= bitboards.pieceAttacks[piece][from] & occupancy;
      break;
    }
    default: targets = pieceAttacksFrom(piece, from, occupancy); break;
  }
  targets &= ~position.piecesOfColour[colour];

  // Added after own pieces are masked out, because a Chess960 castling is written as a move onto
  // the mover's own rook and the mask would delete it.
  if (kind == KING && (position.castlingRights & castlingRightsOfColour[colour]) != 0) {
    targets |= castlingTargetsOf(position, colour);
  }
  return (targets & bitboards.squareBit[to]) != 0;
}

bool isLegalMove(const Position& position, Move move) {
  if (!isPseudoLegalMove(position, move)) return false;
  // Made on a copy, which is then dropped: no unmake.
  Position scratch = position;
  PlyRecord record{};
  saveNodeState(scratch, record);
  const int mover = position.activeColour;
  // keyAfterMove is evaluated as an argument, so it sees scratch before makeMove changes it. The
  // king square is read from scratch afterwards, so a king move is tested on the square where the
  // king ends.
  const bool castlingThroughAttack = makeMove(scratch, record, move, keyAfterMove(scratch, move)) != 0;
  return !castlingThroughAttack && !isSquareAttacked(scratch, scratch.kingSquare[mover], 1 - mover, scratch.allPieces);
}

bool hasOneKingPerSide(const Position& position) {
  return getNumberOfSetSquares(position.piecesOfType[WHITE_KING]) == 1 &&
         getNumberOfSetSquares(position.piecesOfType[BLACK_KING]) == 1;
}

bool isSearchablePosition(const Position& position) {
  if (!hasOneKingPerSide(position)) return false;
  for (int colour = WHITE; colour <= BLACK; ++colour) {
    if (position.numberOfPieces[colour] > 16 || position.numberOfPawns[colour] > 8) return false;
  }
  for (Piece piece = ROOK; piece <= BLACK_QUEEN; ++piece) {
    if (getNumberOfSetSquares(position.piecesOfType[piece]) > 15) return false;
  }
  const Bitboard pawns = position.piecesOfType[WHITE_PAWN] | position.piecesOfType[BLACK_PAWN];
  if (pawns & (bitboards.rankMask[0] | bitboards.rankMask[7])) return false;
  // With the waiting side's king attacked, the side to move could simply capture it, so such a
  // position is refused.
  const int waiting = 1 - position.activeColour;
  return !isSquareAttacked(position, position.kingSquare[waiting], position.activeColour, position.allPieces);
}

namespace {

// moveGivesCheck for any move, castling and en passant included: every line to the
// enemy king with the occupancy after the move.
bool givesCheckOnAnyLine(const Position& position, Move move) {
  const Square from = moveFrom(move), to = moveTo(move);
  const Piece piece = position.board[from];
  const int us = colourOf(piece);
  const Square enemyKing = position.kingSquare[1 - us];
  const Bitboard fromBit = bitboards.squareBit[from], toBit = bitboards.squareBit[to];
  const Piece kind = kindOf(piece);
  const Piece moved = movePromotion(move) != 0 ? movePromotion(move) : kind;

  Bitboard occupancy = (position.allPieces & ~fromBit) | toBit;
  Bitboard straight = (position.piecesOfType[ROOK | us] | position.piecesOfType[QUEEN | us]) & ~fromBit;
  Bitboard diagonal = (position.piecesOfType[BISHOP | us] | position.piecesOfType[QUEEN | us]) & ~fromBit;
  // moved is what stands on the target afterwards, so a pawn promoting to a queen joins both
  // slider sets.
  if (moved == ROOK || moved == QUEEN) straight |= toBit;
  if (moved == BISHOP || moved == QUEEN) diagonal |= toBit;

  if (kind == PAWN && to == position.enPassantSquare) {
    // The captured pawn stands beside the start square: e5 to d6 removes d5. With a rook on a5 and
    // the enemy king on h5, both pawns leave the rank at once and may open it.
    occupancy &= ~bitboards.squareBit[squareAt(fileOf(to), rankOf(from))];
  }
  // Tested before the two-square case, since a king on e1 taking its rook on g1 also spans two
  // squares.
  if (kind == KING && isOwnSquare(position, us, to)) {
    // Chess960 castling: the king leaves for its destination, the rook for its own.
    const CastlingDestinations destinations = chess960CastlingDestinations(from, to);
    const Bitboard kingTo = bitboards.squareBit[destinations.king], rookTo = bitboards.squareBit[destinations.rook];
    // Both old squares are cleared before the new ones are set, as they can coincide: a king on f1
    // taking the rook on g1 ends on g1, with the rook on f1.
    occupancy = (position.allPieces & ~fromBit & ~toBit) | kingTo | rookTo;
    straight = (straight & ~toBit) | rookTo;
  } else if (kind == KING && bitboards.squareDistance[from][to] == 2) {
    const Square rookFrom = positionTables.castlingRookSquare[to];
    // The rook lands midway: e1 to g1 gives (4 + 6) / 2 = 5, which is f1.
    const Bitboard rookTo = bitboards.squareBit[(from + to) / 2];
    occupancy = (occupancy & ~bitboards.squareBit[rookFrom]) | rookTo;
    straight = (straight & ~bitboards.squareBit[rookFrom]) | rookTo;
  }

  // The sliding lookups only for sliders on the king's lines, as in isSquareAttacked.
  if ((bitboards.pieceAttacks[ROOK][enemyKing] & straight) != 0 &&
      (rookAttacks(enemyKing, occupancy) & straight) != 0) {
    return true;
  }
  if ((bitboards.pieceAttacks[BISHOP][enemyKing] & diagonal) != 0 &&
      (bishopAttacks(enemyKing, occupancy) & diagonal) != 0) {
    return true;
  }
  // The line tests above cover rooks, bishops and queens, so only a knight or pawn can still check
  // from the target.
  if (moved == KNIGHT) return (bitboards.pieceAttacks[KNIGHT][to] & bitboards.squareBit[enemyKing]) != 0;
  if (moved == PAWN) return (bitboards.pieceAttacks[PAWN | us][to] & bitboards.squareBit[enemyKing]) != 0;
  return false;
}

}  // namespace

bool moveGivesCheck(const Position& position, Move move) {
  const Square from = moveFrom(move), to = moveTo(move);
  const Piece piece = position.board[from];
  const Piece kind = kindOf(piece);
  // These moves also shift or remove a second piece, which the two-square occupancy further down
  // cannot express.
  if ((kind == PAWN && to == position.enPassantSquare) ||
      (kind == KING && (bitboards.squareDistance[from][to] == 2 || isOwnSquare(position, colourOf(piece), to)))) {
    return givesCheckOnAnyLine(position, move);
  }
  // Otherwise the enemy king, not attacked before the move, can only be checked by
  // the moved piece (a king never counts) or along the line through the vacated square.
  const int us = colourOf(piece);
  const Square enemyKing = position.kingSquare[1 - us];
  const Bitboard occupancy = (position.allPieces & ~bitboards.squareBit[from]) | bitboards.squareBit[to];
  const Piece moved = movePromotion(move) != 0 ? movePromotion(move) : kind;
  // A pawn is passed with its colour because its attack direction depends on it; the other kinds
  // attack alike for both sides.
  if (moved != KING && attacksDirectly(moved == PAWN ? piece : moved, to, enemyKing, occupancy)) return true;
  return attackedThroughVacated(position, enemyKing, from, us, occupancy);
}
