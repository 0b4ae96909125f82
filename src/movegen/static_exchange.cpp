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

namespace {

// Both colours' pieces that attack the square through the occupancy; the sliding
// lookups only where a slider stands on the square's lines.
inline void attackersThrough(const Position& position, Square square, Bitboard occupancy, Bitboard attackers[2]) {
  const Bitboard* pieces = position.piecesOfType;
  const Bitboard rooks = pieces[WHITE_ROOK] | pieces[BLACK_ROOK] | pieces[WHITE_QUEEN] | pieces[BLACK_QUEEN];
  const Bitboard bishops = pieces[WHITE_BISHOP] | pieces[BLACK_BISHOP] | pieces[WHITE_QUEEN] | pieces[BLACK_QUEEN];
  const Bitboard rookLines = (bitboards.pieceAttacks[ROOK][square] & rooks) ? rookAttacks(square, occupancy) : 0;
  const Bitboard bishopLines = (bitboards.pieceAttacks[BISHOP][square] & bishops) ? bishopAttacks(square, occupancy) : 0;
  for (int colour = WHITE; colour <= BLACK; ++colour) {
    attackers[colour] = (rookLines & (pieces[ROOK | colour] | pieces[QUEEN | colour])) |
                        (bishopLines & (pieces[BISHOP | colour] | pieces[QUEEN | colour])) |
                        (bitboards.pieceAttacks[KNIGHT][square] & pieces[KNIGHT | colour]) |
                        (bitboards.pieceAttacks[KING][square] & pieces[KING | colour]) |
                        (bitboards.pieceAttacks[PAWN | (1 - colour)][square] & pieces[PAWN | colour]);
  }
}

}  // namespace

// The exchange of staticExchange, unrolled: the captures are played out on a local
// occupancy first, each one's gain noted, and then the choice to stop is taken from
// the last capture back to the first, with the same floors (-30000 for the move
// itself, 0 for every recapture). The board is never written.
int staticExchangeOfMove(Position& position, Move move) {
  const Bitboard* pieces = position.piecesOfType;
  const Square from = moveFrom(move);
  const Square to = moveTo(move);
  Piece onTarget = position.board[from];
  const Piece victim = position.board[to];
  const int side = colourOf(onTarget);
  const bool lastRank = rankOf(to) == 7 || rankOf(to) == 0;

  // gains[d]: what the d-th capture on the square takes (the move itself is the 0th).
  int gains[40];
  gains[0] = positionTables.pieceValue[victim];
  if (kindOf(victim) == KING) return gains[0];

  // The move: its x-rays through the from-square and, en passant, through the taken
  // pawn's square (both lines then, as the full exchange adds).
  Bitboard occupancy = position.allPieces & ~bitboards.squareBit[from];
  if (to == position.enPassantSquare && kindOf(onTarget) == PAWN) {
    occupancy &= ~bitboards.squareBit[squareAt(fileOf(to), rankOf(from))];
    gains[0] += positionTables.pieceValue[PAWN];
  }
  Bitboard attackers[2];
  attackersThrough(position, to, occupancy, attackers);
  attackers[side] &= ~bitboards.squareBit[from];
  if (movePromotion(move) != 0) {
    onTarget = movePromotion(move) | side;
    gains[0] += positionTables.pieceValue[movePromotion(move)] - positionTables.pieceValue[PAWN];
  }

  // The recaptures, each by the least valuable attacker (the highest square among equals).
  int depth = 0;
  for (int colour = 1 - side; attackers[colour] != 0; colour = 1 - colour) {
    Piece kind = PAWN;
    Bitboard candidates = attackers[colour] & pieces[PAWN | colour];
    for (Piece next : {KNIGHT, BISHOP, ROOK, QUEEN, KING}) {
      if (candidates != 0) break;
      kind = next;
      candidates = attackers[colour] & pieces[kind | colour];
    }
    if (candidates == 0) break;  // not reached: every attacker is one of the kinds
    depth += 1;
    gains[depth] = positionTables.pieceValue[onTarget];
    if (kindOf(onTarget) == KING) break;
    const Square recapturer = popHighestSquare(candidates);
    const Bitboard recapturerBit = bitboards.squareBit[recapturer];
    occupancy &= ~recapturerBit;
    attackers[colour] &= ~recapturerBit;
    // The sliders of the recapture's line that now see the square.
    const bool diagonal = bitboards.fileDistance[recapturer][to] == bitboards.rankDistance[recapturer][to];
    const Bitboard lines = diagonal ? bishopAttacks(to, occupancy) : rookAttacks(to, occupancy);
    for (int c = WHITE; c <= BLACK; ++c) {
      attackers[c] |= lines & (pieces[QUEEN | c] | pieces[(diagonal ? BISHOP : ROOK) | c]) & occupancy;
    }
    onTarget = kind | colour;
    if (kind == PAWN && lastRank) {
      onTarget = QUEEN | colour;
      gains[depth] += positionTables.pieceValue[QUEEN] - positionTables.pieceValue[PAWN];
    }
  }

  int value = gains[depth];
  while (--depth >= 0) {
    const int floor = depth == 0 ? -30000 : 0;
    value = gains[depth] - value > floor ? gains[depth] - value : floor;
  }
  return value;
}
