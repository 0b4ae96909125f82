#include "movegen/static_exchange.h"

#include "board/attacks.h"
#include "board/bitboard.h"
#include "board/position.h"

namespace {

constexpr Piece RECAPTURE_ORDER[6] = {PAWN, KNIGHT, BISHOP, ROOK, QUEEN, KING};

// The move on a local occupancy, its from-square and, en passant, the taken pawn's
// square emptied. Returns what the move takes; onTarget gets the piece then standing
// on the target square.
inline int playMove(const Position& position, Move move, Piece& onTarget, Bitboard& occupancy) {
  const Square from = moveFrom(move);
  const Square to = moveTo(move);
  onTarget = position.board[from];
  const int side = colourOf(onTarget);
  int gain = positionTables.pieceValue[position.board[to]];
  occupancy = position.allPieces & ~bitboards.squareBit[from];
  if (to == position.enPassantSquare && kindOf(onTarget) == PAWN) {
    occupancy &= ~bitboards.squareBit[squareAt(fileOf(to), rankOf(from))];
    gain += positionTables.pieceValue[PAWN];
  }
  if (movePromotion(move) != 0) {
    onTarget = movePromotion(move) | side;
    gain += positionTables.pieceValue[movePromotion(move)] - positionTables.pieceValue[PAWN];
  }
  return gain;
}

// The colour's least valuable attacker kind among the attackers; candidates gets its
// squares (none when the colour has no attacker left).
inline Piece leastValuableAttacker(const Bitboard* pieces, Bitboard attackers, int colour, Bitboard& candidates) {
  // The colour's sets indexed from its colour: the piece codes are kind | colour.
  const Bitboard* own = pieces + colour;
  for (Piece kind : RECAPTURE_ORDER) {
    candidates = attackers & own[kind];
    if (candidates != 0) return kind;
  }
  return KING;
}

// Takes the recapturer off the occupancy and adds the sliders of its line that now
// see the target square. Only a slider on the ray behind the recapturer can be new
// (one seen along any other ray is already an attacker or already gone), so the
// lookup waits for one: mostly there is none, and never behind a knight.
inline void removeRecapturer(const Bitboard* pieces, Square to, Square recapturer, Bitboard& occupancy,
                             Bitboard& attackers) {
  const Bitboard recapturerBit = bitboards.squareBit[recapturer];
  occupancy &= ~recapturerBit;
  attackers &= ~recapturerBit;
  const bool diagonal = bitboards.fileDistance[recapturer][to] == bitboards.rankDistance[recapturer][to];
  const Piece lineKind = diagonal ? BISHOP : ROOK;
  const Bitboard sliders = pieces[WHITE_QUEEN] | pieces[BLACK_QUEEN] | pieces[lineKind | WHITE] | pieces[lineKind | BLACK];
  if ((bitboards.squaresBehind[recapturer][to] & sliders & occupancy) == 0) return;
  const Bitboard lines = diagonal ? bishopAttacks(to, occupancy) : rookAttacks(to, occupancy);
  attackers |= lines & sliders & occupancy;
}

// The captures of the exchange in turn, each one only asking whether its side gets at
// least what the capture before left it needing, so that the walk ends as soon as the
// answer is known: a capture that cannot take that much fails, the last capture
// succeeds, and a capture after which the other side needs nothing fails (a side may
// always stop recapturing). Out of line for the profiled clang build (make build):
// inlined into the picker, it slows the picker's common path.
[[gnu::noinline]] bool exchangeWalkAtLeast(const Position& position, Move move, int threshold) {
  const Bitboard* pieces = position.piecesOfType;
  const Square to = moveTo(move);
  // Taking the king ends the exchange.
  if (kindOf(position.board[to]) == KING) return positionTables.pieceValue[position.board[to]] >= threshold;
  const bool lastRank = rankOf(to) == 7 || rankOf(to) == 0;
  const int side = colourOf(position.board[moveFrom(move)]);

  Piece onTarget;
  Bitboard occupancy;
  const int moveGain = playMove(position, move, onTarget, occupancy);

  // An enemy knight that sees the target recaptures first where no enemy pawn does; if
  // the piece there is worth more than the knight and what the move took beyond the
  // threshold, the move falls short whatever follows. Not on the last ranks: a
  // promotion could answer the knight.
  const int opponent = 1 - side;
  const Bitboard* enemy = pieces + opponent;
  if (!lastRank && (bitboards.pieceAttacks[PAWN | side][to] & enemy[PAWN]) == 0 &&
      (bitboards.pieceAttacks[KNIGHT][to] & enemy[KNIGHT]) != 0 &&
      positionTables.pieceValue[onTarget] > moveGain - threshold + positionTables.pieceValue[KNIGHT]) {
    return false;
  }

  // Both colours' attackers of the target once the move is played, the mover left out.
  Bitboard attackers = attackersOf<BOTH_COLOURS>(position, to, occupancy) & occupancy;
  if ((attackers & position.piecesOfColour[opponent]) == 0) return moveGain >= threshold;

  // The move falls short when the opponent's recaptures net it more than the move took
  // beyond the threshold.
  int needed = moveGain - threshold + 1;
  if (needed <= 0) return false;
  for (int colour = opponent;; colour = 1 - colour) {
    if (kindOf(onTarget) == KING) return colour == side;
    Bitboard candidates;
    const Piece kind = leastValuableAttacker(pieces, attackers, colour, candidates);
    const bool promotes = kind == PAWN && lastRank;
    const int gain = positionTables.pieceValue[onTarget] +
                     (promotes ? positionTables.pieceValue[QUEEN] - positionTables.pieceValue[PAWN] : 0);
    if (gain < needed) return colour != side;
    removeRecapturer(pieces, to, popHighestSquare(candidates), occupancy, attackers);
    if ((attackers & position.piecesOfColour[1 - colour]) == 0) return colour == side;
    onTarget = (promotes ? QUEEN : kind) | colour;
    needed = gain - needed + 1;
    if (needed <= 0) return colour != side;
  }
}

}  // namespace

bool staticExchangeAtLeast(const Position& position, Move move, int threshold) {
  const Square to = moveTo(move);
  const Piece mover = position.board[moveFrom(move)];
  const Piece victim = position.board[to];
  const int side = colourOf(mover);
  // No enemy piece reaches the target even on an empty board: nothing recaptures, and
  // the move keeps what it takes. The answer for about a third of the calls, found
  // before the walk's own set-up.
  if (threshold <= 0 && attackersOnEmptyBoard(position, to, 1 - side) == 0) return true;
  // A pawn's recapture leaves the move at most what it took and a pawn, less the
  // mover, whatever follows. The mover and the piece taken tell what the move takes
  // except for a pawn's move (en passant, a promotion) or a capture of the king, whose
  // exchanges always reach a threshold of 0 or less.
  const Bitboard pawnRecapturers = bitboards.pieceAttacks[PAWN | side][to] & position.piecesOfType[PAWN | (1 - side)];
  if (pawnRecapturers != 0 && (threshold <= 0 || (kindOf(mover) != PAWN && kindOf(victim) != KING)) &&
      positionTables.pieceValue[mover] > positionTables.pieceValue[victim] + positionTables.pieceValue[PAWN] - threshold) {
    return false;
  }
  return exchangeWalkAtLeast(position, move, threshold);
}
