// The evaluation cache of one search thread: a table of king shelters and a table of
// the terms of whole positions, one block with the shelters first, so that a single
// allocation on huge pages backs both.
#pragma once

#include <cstdint>

#include "board/types.h"
#include "board/zobrist.h"

// Indexed by the shelter key & 0x3FFFF.
inline constexpr int SHELTER_CACHE_ENTRIES = 262144;
// Indexed by the position's hashKey & 0x3FFF; few enough to stay in the core's cache.
inline constexpr int TERMS_CACHE_ENTRIES = 16384;

// A king's shelter value, by pawns, king square and castling rights.
struct EvaluationCacheEntry {
  std::uint64_t key;  // 0 marks an empty entry
  std::int32_t shelterValue;
};
static_assert(sizeof(EvaluationCacheEntry) == 16);

// The blended piece, passer, king-safety and enemy-half terms of a position.
struct TermsCacheEntry {
  std::uint64_t key;  // the position's hashKey; 0 marks an empty entry
  std::int32_t termsScore;
};
static_assert(sizeof(TermsCacheEntry) == 16);

struct EvaluationCache {
  EvaluationCacheEntry shelterCache[SHELTER_CACHE_ENTRIES];
  TermsCacheEntry termsCache[TERMS_CACHE_ENTRIES];
};

// The shelter key of a king: the pawns, the king's square and its castling rights.
inline std::uint64_t shelterCacheKey(const Position& position, int kingColour) {
  const Square king = position.kingSquare[kingColour];
  return kingColour == WHITE
             ? position.pawnHashKey ^ zobristKeys[0][king] ^ zobristKeys[2][16 | (position.castlingRights & 3)]
             : position.pawnHashKey ^ zobristKeys[1][king] ^ zobristKeys[2][32 | (position.castlingRights & 12)];
}

inline EvaluationCacheEntry& shelterCacheEntry(EvaluationCache* cache, std::uint64_t shelterKey) {
  return cache->shelterCache[shelterKey & (SHELTER_CACHE_ENTRIES - 1)];
}

inline TermsCacheEntry& termsCacheEntry(EvaluationCache* cache, std::uint64_t hashKey) {
  return cache->termsCache[hashKey & (TERMS_CACHE_ENTRIES - 1)];
}

// Starts loading a shelter key's entry into the cache ahead of the evaluation that reads it.
inline void prefetchShelterCacheEntry(EvaluationCache* cache, std::uint64_t shelterKey) {
  __builtin_prefetch(&shelterCacheEntry(cache, shelterKey));
}

// Empties both tables (a new game): every key becomes 0.
inline void clearEvaluationCache(EvaluationCache* cache) {
  for (EvaluationCacheEntry& entry : cache->shelterCache) entry.key = 0;
  for (TermsCacheEntry& entry : cache->termsCache) entry.key = 0;
}
