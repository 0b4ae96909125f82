// Pawn structure: the pawn sets that the later terms read, the pawn-structure
// scores, and the per-thread pawn hash table that keeps both per pawn configuration.
#pragma once

#include <cstdint>

#include "board/bitboard.h"
#include "board/types.h"
#include "eval/evaluation_scratch.h"

inline constexpr int PAWN_HASH_ENTRIES = 65536;  // indexed by pawnHashKey & 0xFFFF

// One cache line: the pawn attacks, which take two shifts each, are not kept.
struct alignas(64) PawnHashEntry {
  std::uint64_t key;  // the position's pawnHashKey; 0 marks an empty entry
  Bitboard passedPawns[2];
  Bitboard holes[2];
  std::int32_t pawnOpeningScore[2];
  std::int32_t pawnEndgameScore[2];
  std::uint8_t passerPotential[2];
};
static_assert(sizeof(PawnHashEntry) == 64);

// The entry of a pawn key.
inline PawnHashEntry& pawnHashEntry(PawnHashEntry* table, std::uint64_t pawnKey) {
  return table[pawnKey & (PAWN_HASH_ENTRIES - 1)];
}

// Starts loading a pawn key's entry into the cache, so that the evaluation soon after
// does not wait on memory for it.
inline void prefetchPawnHashEntry(PawnHashEntry* table, std::uint64_t pawnKey) {
  __builtin_prefetch(&pawnHashEntry(table, pawnKey));
}

// Fills every pawn set of the scratch record from the two pawn bitboards.
void analysePawns(const Position& position, EvaluationScratch& scratch);

// Adds the doubled, weak and candidate pawn terms to the scratch's accumulators
// (zeroed by the caller); needs analysePawns first.
void scorePawns(const Position& position, EvaluationScratch& scratch);

// Empties a table of PAWN_HASH_ENTRIES entries (a new game): every key becomes 0.
void clearPawnHashTable(PawnHashEntry* table);
