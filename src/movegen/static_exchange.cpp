#include "movegen/static_exchange.h"

#include "board/attacks.h"
#include "board/bitboard.h"
#include "board/legality.h"
#include "board/position.h"

namespace {

// Both colours' pieces that attack the square through the occupancy, each colour's apart.
inline void attackersThrough(const Position& position, Square square, Bitboard occupancy, Bitboard attackers[2]) {
  const Bitboard both = attackersOf<BOTH_COLOURS>(position, square, occupancy);
  attackers[WHITE] = both & position.piecesOfColour[WHITE];
  attackers[BLACK] = both & position.piecesOfColour[BLACK];
}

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

void computeAttackers(const Position& position, Square square, Bitboard attackers[2]) {
  attackersThrough(position, square, position.allPieces, attackers);
}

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

// The move on a local occupancy, its from-square and, en passant, the taken pawn's
// square emptied (the full exchange adds the x-rays of both lines then). Returns what
// the move takes; onTarget gets the piece then standing on the target square.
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

// Both colours' attackers of the target once the move is played, the mover left out.
inline void attackersAfterMove(const Position& position, Move move, Bitboard occupancy, Bitboard attackers[2]) {
  attackersThrough(position, moveTo(move), occupancy, attackers);
  attackers[colourOf(position.board[moveFrom(move)])] &= ~bitboards.squareBit[moveFrom(move)];
}

// The colour's least valuable attacker kind; candidates gets its squares (none when
// the colour has no attacker left).
inline Piece leastValuableAttacker(const Bitboard* pieces, const Bitboard attackers[2], int colour, Bitboard& candidates) {
  // The colour's sets indexed from its colour: the piece codes are kind | colour.
  const Bitboard* own = pieces + colour;
  for (Piece kind : RECAPTURE_ORDER) {
    candidates = attackers[colour] & own[kind];
    if (candidates != 0) return kind;
  }
  return KING;
}

// Takes the recapturer off the occupancy and adds the sliders of its line that now
// see the target square. Only a slider on the ray behind the recapturer can be new
// (one seen along any other ray is already an attacker or already gone), so the
// lookup waits for one: mostly there is none, and never behind a knight.
inline void removeRecapturer(const Bitboard* pieces, Square to, Square recapturer, int colour, Bitboard& occupancy,
                             Bitboard attackers[2]) {
  const Bitboard recapturerBit = bitboards.squareBit[recapturer];
  occupancy &= ~recapturerBit;
  attackers[colour] &= ~recapturerBit;
  const bool diagonal = bitboards.fileDistance[recapturer][to] == bitboards.rankDistance[recapturer][to];
  const Piece lineKind = diagonal ? BISHOP : ROOK;
  const Bitboard sliders = pieces[WHITE_QUEEN] | pieces[BLACK_QUEEN] | pieces[lineKind | WHITE] | pieces[lineKind | BLACK];
  if ((bitboards.squaresBehind[recapturer][to] & sliders & occupancy) == 0) return;
  const Bitboard lines = diagonal ? bishopAttacks(to, occupancy) : rookAttacks(to, occupancy);
  for (int c = WHITE; c <= BLACK; ++c) {
    attackers[c] |= lines & (pieces[QUEEN | c] | pieces[lineKind | c]) & occupancy;
  }
}

}  // namespace

// The exchange of staticExchange, unrolled: the captures are played out on a local
// occupancy first, each one's gain noted, and then the choice to stop is taken from
// the last capture back to the first, with the same floors (-30000 for the move
// itself, 0 for every recapture). The board is never written.
int staticExchangeOfMove(Position& position, Move move) {
  const Bitboard* pieces = position.piecesOfType;
  const Square to = moveTo(move);
  const Piece victim = position.board[to];
  const bool lastRank = rankOf(to) == 7 || rankOf(to) == 0;
  if (kindOf(victim) == KING) return positionTables.pieceValue[victim];

  // gains[d]: what the d-th capture on the square takes (the move itself is the 0th).
  int gains[40];
  Piece onTarget;
  Bitboard occupancy;
  Bitboard attackers[2];
  gains[0] = playMove(position, move, onTarget, occupancy);
  attackersAfterMove(position, move, occupancy, attackers);
  const int side = colourOf(position.board[moveFrom(move)]);

  // The recaptures, each by the least valuable attacker (the highest square among equals).
  int depth = 0;
  for (int colour = 1 - side; attackers[colour] != 0; colour = 1 - colour) {
    Bitboard candidates;
    const Piece kind = leastValuableAttacker(pieces, attackers, colour, candidates);
    if (candidates == 0) break;  // not reached: every attacker is one of the kinds
    depth += 1;
    gains[depth] = positionTables.pieceValue[onTarget];
    if (kindOf(onTarget) == KING) break;
    removeRecapturer(pieces, to, popHighestSquare(candidates), colour, occupancy, attackers);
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

namespace {

// The captures of staticExchangeOfMove, but each one only asks whether its side gets
// at least what the capture before left it needing, so the walk ends as soon as the
// answer is known: a capture that cannot take that much fails, the last capture
// succeeds, and a capture after which the other side needs nothing fails (a side
// may always stop recapturing).
[[gnu::noinline]] bool exchangeWalkIsNotLosing(const Position& position, Move move) {
  const Bitboard* pieces = position.piecesOfType;
  const Square to = moveTo(move);
  if (kindOf(position.board[to]) == KING) return true;
  const bool lastRank = rankOf(to) == 7 || rankOf(to) == 0;
  const int side = colourOf(position.board[moveFrom(move)]);

  Piece onTarget;
  Bitboard occupancy;
  Bitboard attackers[2];
  const int moveGain = playMove(position, move, onTarget, occupancy);

  // An enemy knight that sees the target recaptures first where no enemy pawn does (a
  // pawn's recapture is judged by staticExchangeIsNotLosing before the walk); if the
  // piece there is worth more than the move took and the knight together, the move
  // loses whatever follows. Not on the last ranks: a promotion could answer the knight.
  const int opponent = 1 - side;
  const Bitboard* enemy = pieces + opponent;
  if (!lastRank && (bitboards.pieceAttacks[PAWN | side][to] & enemy[PAWN]) == 0 &&
      (bitboards.pieceAttacks[KNIGHT][to] & enemy[KNIGHT]) != 0 &&
      positionTables.pieceValue[onTarget] > moveGain + positionTables.pieceValue[KNIGHT]) {
    return false;
  }

  attackersAfterMove(position, move, occupancy, attackers);
  if (attackers[opponent] == 0) return true;

  // The move loses when the opponent's recaptures net it more than the move took.
  int needed = moveGain + 1;
  for (int colour = opponent;; colour = 1 - colour) {
    if (kindOf(onTarget) == KING) return colour == side;
    Bitboard candidates;
    const Piece kind = leastValuableAttacker(pieces, attackers, colour, candidates);
    const bool promotes = kind == PAWN && lastRank;
    const int gain = positionTables.pieceValue[onTarget] +
                     (promotes ? positionTables.pieceValue[QUEEN] - positionTables.pieceValue[PAWN] : 0);
    if (gain < needed) return colour != side;
    removeRecapturer(pieces, to, popHighestSquare(candidates), colour, occupancy, attackers);
    if (attackers[1 - colour] == 0) return colour == side;
    onTarget = (promotes ? QUEEN : kind) | colour;
    needed = gain - needed + 1;
    if (needed <= 0) return colour != side;
  }
}

}  // namespace

bool staticExchangeIsNotLosing(const Position& position, Move move) {
  // No enemy piece reaches the target even on an empty board: nothing recaptures. The
  // answer for about a third of the calls, found before the walk's own set-up.
  const Square to = moveTo(move);
  const Piece mover = position.board[moveFrom(move)];
  const int side = colourOf(mover);
  if (attackersOnEmptyBoard(position, to, 1 - side) == 0) return true;
  const Bitboard pawnRecapturers = bitboards.pieceAttacks[PAWN | side][to] & position.piecesOfType[PAWN | (1 - side)];
  // A piece worth more than its capture and a pawn is lost to a pawn's recapture,
  // whatever follows. A pawn move never meets this (en passant and promotions
  // included), so the mover and the piece taken decide it.
  if (pawnRecapturers != 0 &&
      positionTables.pieceValue[mover] > positionTables.pieceValue[position.board[to]] + positionTables.pieceValue[PAWN]) {
    return false;
  }
  return exchangeWalkIsNotLosing(position, move);
}
