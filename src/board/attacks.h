// Who attacks what: the attack set of a piece, the attackers of a square, the squares
// a set of pawns attacks, the pieces pinned to a king, and the castling targets a back
// rank allows. Each is computed here and nowhere else.
#pragma once

#include "board/bitboard.h"
#include "board/types.h"

// The squares a piece of the code attacks from the square through the occupancy
// (sliders up to the first occupied square; pawns their captures only).
inline Bitboard pieceAttacksFrom(Piece piece, Square square, Bitboard occupancy) {
  const Piece kind = kindOf(piece);
  if (kind == KNIGHT || kind == KING) return bitboards.pieceAttacks[kind][square];
  if (kind == PAWN) return bitboards.pieceAttacks[piece][square];
  // A queen's code is the rook's and the bishop's together.
  Bitboard attacks = 0;
  if ((kind & ROOK) == ROOK) attacks |= rookAttacks(square, occupancy);
  if ((kind & BISHOP) == BISHOP) attacks |= bishopAttacks(square, occupancy);
  return attacks;
}

// Whose pieces attackersOf gathers.
enum AttackerColours { ONE_COLOUR, BOTH_COLOURS };

// The pieces of the colour (with BOTH_COLOURS: of either colour) that attack the square
// through the occupancy. Every piece the position holds counts, also one the
// occupancy leaves out: a caller that lifts pieces masks the result with the
// occupancy. The sliding lookups only for sliders on the square's lines: mostly there
// are none, and the magic tables are too large to stay in the cache.
template <AttackerColours COLOURS = ONE_COLOUR>
inline Bitboard attackersOf(const Position& position, Square square, Bitboard occupancy, int colour = WHITE) {
  const Bitboard* pieces = position.piecesOfType;
  Bitboard attackers, rooks, bishops;
  if constexpr (COLOURS == BOTH_COLOURS) {
    attackers = (bitboards.pieceAttacks[BLACK_PAWN][square] & pieces[WHITE_PAWN]) |
                (bitboards.pieceAttacks[WHITE_PAWN][square] & pieces[BLACK_PAWN]) |
                (bitboards.pieceAttacks[KNIGHT][square] & (pieces[WHITE_KNIGHT] | pieces[BLACK_KNIGHT])) |
                (bitboards.pieceAttacks[KING][square] & (pieces[WHITE_KING] | pieces[BLACK_KING]));
    const Bitboard queens = pieces[WHITE_QUEEN] | pieces[BLACK_QUEEN];
    rooks = queens | pieces[WHITE_ROOK] | pieces[BLACK_ROOK];
    bishops = queens | pieces[WHITE_BISHOP] | pieces[BLACK_BISHOP];
  } else {
    const Bitboard* own = pieces + colour;  // piece codes are kind | colour
    attackers = (bitboards.pieceAttacks[PAWN | (1 - colour)][square] & own[PAWN]) |
                (bitboards.pieceAttacks[KNIGHT][square] & own[KNIGHT]) |
                (bitboards.pieceAttacks[KING][square] & own[KING]);
    rooks = own[ROOK] | own[QUEEN];
    bishops = own[BISHOP] | own[QUEEN];
  }
  if ((bitboards.pieceAttacks[ROOK][square] & rooks) != 0) attackers |= rookAttacks(square, occupancy) & rooks;
  if ((bitboards.pieceAttacks[BISHOP][square] & bishops) != 0) attackers |= bishopAttacks(square, occupancy) & bishops;
  return attackers;
}

// Whether a piece of colour `attacker` attacks the square, given the occupancy.
inline bool isSquareAttacked(const Position& position, Square square, int attacker, Bitboard occupancy) {
  return attackersOf(position, square, occupancy, attacker) != 0;
}

// The pieces of the colour that attack the square on an empty board: the only ones
// that can ever attack it, whatever moves or is taken first.
inline Bitboard attackersOnEmptyBoard(const Position& position, Square square, int colour) {
  const Bitboard* pieces = position.piecesOfType + colour;  // piece codes are kind | colour
  return (bitboards.pieceAttacks[PAWN | (1 - colour)][square] & pieces[PAWN]) |
         (bitboards.pieceAttacks[KNIGHT][square] & pieces[KNIGHT]) |
         (bitboards.pieceAttacks[KING][square] & pieces[KING]) |
         (bitboards.pieceAttacks[ROOK][square] & (pieces[ROOK] | pieces[QUEEN])) |
         (bitboards.pieceAttacks[BISHOP][square] & (pieces[BISHOP] | pieces[QUEEN]));
}

// Whether a piece standing on `from`, of table index `attackIndex` (the piece code for
// a pawn, the kind otherwise), attacks the target through the occupancy: nothing may
// stand between, which never happens for a knight, a pawn or a king.
inline bool attacksDirectly(Piece attackIndex, Square from, Square target, Bitboard occupancy) {
  return (bitboards.pieceAttacks[attackIndex][from] & bitboards.squareBit[target]) != 0 &&
         (bitboards.squaresBetween[from][target] & occupancy) == 0;
}

// Whether a slider of colour `attacker` attacks the square along the line from it
// through `vacated` and beyond, given the occupancy: all that a piece leaving
// `vacated` can uncover.
inline bool attackedThroughVacated(const Position& position, Square square, Square vacated, int attacker,
                                   Bitboard occupancy) {
  const Bitboard vacatedBit = Bitboard{1} << vacated;
  if ((bitboards.pieceAttacks[QUEEN][square] & vacatedBit) == 0) return false;
  const Bitboard* pieces = position.piecesOfType;
  const Bitboard beyond = bitboards.squaresBehind[vacated][square];
  const Bitboard queens = pieces[QUEEN | attacker];
  if ((bitboards.pieceAttacks[ROOK][square] & vacatedBit) != 0) {
    const Bitboard rooks = beyond & (queens | pieces[ROOK | attacker]);
    return rooks != 0 && (rookAttacks(square, occupancy) & rooks) != 0;
  }
  const Bitboard bishops = beyond & (queens | pieces[BISHOP | attacker]);
  return bishops != 0 && (bishopAttacks(square, occupancy) & bishops) != 0;
}

// The squares the pawns of the set attack if they are of the colour; for the other
// colour, the squares from which a pawn of the colour attacks one of them.
inline Bitboard squaresAttackedByPawns(Bitboard pawns, int colour) {
  return colour == WHITE ? ((pawns << 7) & bitboards.notFileH) | ((pawns << 9) & bitboards.notFileA)
                         : ((pawns >> 7) & bitboards.notFileA) | ((pawns >> 9) & bitboards.notFileH);
}

// The pieces of the colour pinned to its king: each the only piece between the king
// and an enemy slider on one of its lines.
inline Bitboard pinnedPieces(const Position& position, int colour) {
  const Square king = position.kingSquare[colour];
  const Bitboard* enemy = position.piecesOfType + (1 - colour);  // piece codes are kind | colour
  Bitboard snipers = (bitboards.pieceAttacks[ROOK][king] & (enemy[ROOK] | enemy[QUEEN])) |
                     (bitboards.pieceAttacks[BISHOP][king] & (enemy[BISHOP] | enemy[QUEEN]));
  Bitboard pinned = 0;
  while (snipers != 0) {
    const Bitboard between = bitboards.squaresBetween[king][popHighestSquare(snipers)] & position.allPieces;
    if (between != 0 && (between & (between - 1)) == 0) pinned |= between & position.piecesOfColour[colour];
  }
  return pinned;
}

// The castling moves' target squares that the colour's rights allow with its back
// rank as the position's occupancy leaves it: the king's destinations (c1 and g1, or
// c8 and g8), in Chess960 the squares of the castling rooks (the king takes its rook).
inline Bitboard castlingTargetsOf(const Position& position, int colour) {
  if (position.castling.chess960 != 0) [[unlikely]] {
    Bitboard targets = 0;
    for (int right = 2 * colour; right < 2 * colour + 2; ++right) {
      if ((position.castlingRights >> right & 1) != 0 && (position.castling.path[right] & position.allPieces) == 0) {
        targets |= bitboards.squareBit[position.castling.rookSquare[right]];
      }
    }
    return targets;
  }
  const int backRank = static_cast<int>(colour == WHITE ? position.allPieces & 0xFF : position.allPieces >> 56);
  return bitboards.castlingTargets[colour][position.castlingRights][backRank];
}
