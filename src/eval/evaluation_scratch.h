// The work record of one evaluation: pawn sets, king-zone data, attack counters
// and the per-colour score accumulators. Lives on the caller's stack.
#pragma once

#include <cstdint>

#include "board/types.h"
#include "eval/evaluation_tables.h"

struct EvaluationScratch {
  // Pawn sets, per colour (see the pawn analysis).
  Bitboard frontFill[2];
  Bitboard rearSpan[2];
  Bitboard attackSpan[2];
  Bitboard pawnAttacks[2];
  Bitboard doubledPawns[2];
  Bitboard passedPawns[2];
  Bitboard candidatePawns[2];
  Bitboard fixedAdvancedPawns[2];
  Bitboard weakPawns[2];
  Bitboard wedgeShadow[2];
  Bitboard holes[2];
  std::uint8_t passerPotential[2];  // any passed, candidate or fixed advanced pawn

  Bitboard notOwnPieces[2];  // squares a piece of the colour may move to

  // By the king's colour; the record and zone are set only while the flag is on.
  bool kingSafetyActive[2];
  const KingZoneRecord* kingRecord[2];
  Bitboard kingZone[2];

  // By the attacking colour.
  std::int32_t kingAttackers[2];
  std::int32_t kingAttackWeight[2];

  std::int32_t invasionCount[2];  // 3 per queen and 1 per rook in the enemy half
  std::int32_t openingScore[2];
  std::int32_t endgameScore[2];
};

// Relative rank of a square for a colour: 0 is the colour's own back rank.
inline int relativeRank(int colour, Square square) {
  return colour == WHITE ? rankOf(square) : 7 - rankOf(square);
}
