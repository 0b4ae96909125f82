// Passed pawns: rank, free advance, king distances, connected passers and the
// unstoppable tests (rule of the square, king escort, key squares).
#pragma once

#include "board/bitboard.h"
#include "board/attacks.h"
#include "board/legality.h"
#include "board/types.h"
#include "eval/evaluation_scratch.h"
#include "movegen/static_exchange.h"

// Adds every passed pawn's terms to the scratch's accumulators; a pawn whose step
// to its stop square survives the exchange there gets the free-advance bonus.
void evaluatePassedPawns(const Position& position, EvaluationScratch& scratch);

// Whether the step of the colour's pawn to the empty square in front of it survives
// the exchange there, as the free-advance term asks it. Most stop squares are out of
// the enemy's reach once the pawn stands there, and then the step is safe without the
// exchange; on one that the enemy sees and that no piece of the own side can ever
// cover, the pawn is simply lost.
template <int COLOUR>
inline bool pawnStepIsSafe(const Position& position, Square pawn) {
  const Square stop = COLOUR == WHITE ? pawn + 8 : pawn - 8;
  if (!isSquareAttacked(position, stop, 1 - COLOUR, position.allPieces & ~bitboards.squareBit[pawn])) return true;
  if (attackersOnEmptyBoard(position, stop, COLOUR) == 0) return false;
  const Piece promotion = (rankOf(stop) == 7 || rankOf(stop) == 0) ? QUEEN : 0;
  return staticExchangeAtLeast(position, makeMoveWord(pawn, stop, promotion), 0);
}
