// King safety: attacks on the king zone gathered by the piece terms, the distance
// of the king's own queen, and the pawn shelter and storm, cached per pawn
// structure, king square and castling rights in the evaluation cache.
#pragma once

#include <cstdint>

#include "board/types.h"
#include "board/zobrist.h"
#include "eval/evaluation_scratch.h"

// The cache holds the shelters first, indexed by key & 0x3FFFF, then the evaluation's
// terms of whole positions (see evaluate.cpp), few enough to stay in the core's cache.
inline constexpr int SHELTER_CACHE_ENTRIES = 262144;
inline constexpr int TERMS_CACHE_ENTRIES = 16384;
inline constexpr int EVALUATION_CACHE_ENTRIES = SHELTER_CACHE_ENTRIES + TERMS_CACHE_ENTRIES;

struct EvaluationCacheEntry {
  std::uint64_t key;  // 0 marks an empty entry
  std::int32_t shelterValue;  // a shelter entry's
  std::int32_t termsScore;    // a position entry's
};
static_assert(sizeof(EvaluationCacheEntry) == 16);

// The cache key of a king's shelter: the pawns, the king's square and its castling rights.
inline std::uint64_t evaluationCacheKey(const Position& position, int kingColour) {
  const Square king = position.kingSquare[kingColour];
  return kingColour == WHITE
             ? position.pawnHashKey ^ zobristKeys[0][king] ^ zobristKeys[2][16 | (position.castlingRights & 3)]
             : position.pawnHashKey ^ zobristKeys[1][king] ^ zobristKeys[2][32 | (position.castlingRights & 12)];
}

inline EvaluationCacheEntry& evaluationCacheEntry(EvaluationCacheEntry* cache, std::uint64_t key) {
  return cache[key & (SHELTER_CACHE_ENTRIES - 1)];
}

// Starts loading a key's entry into the cache ahead of the evaluation that reads it.
[[gnu::always_inline]] inline void prefetchEvaluationCacheEntry(const EvaluationCacheEntry* cache, std::uint64_t key) {
  __builtin_prefetch(&cache[key & (SHELTER_CACHE_ENTRIES - 1)]);
}

// Whether the king of this colour is evaluated for safety: the opponent has a
// queen and at least one more piece.
inline bool kingSafetyActive(const Position& position, int kingColour) {
  const int opponent = 1 - kingColour;
  return position.piecesOfType[QUEEN | opponent] != 0 &&
         position.numberOfPieces[opponent] - position.numberOfPawns[opponent] >= 3;
}

// The pawn shelter and storm value of a king of the colour standing on the
// square; 0 or more, larger is worse.
int shelterValue(const Position& position, int colour, Square kingSquare);

// Lowers the opening score of each king's side whose kingSafetyActive flag is set,
// White's first, by the attack, queen-distance and shelter terms.
void evaluateActiveKingsSafety(const Position& position, EvaluationScratch& scratch,
                               EvaluationCacheEntry* evaluationCache);

// Empties a cache of EVALUATION_CACHE_ENTRIES entries (a new game): every key becomes 0.
void clearEvaluationCache(EvaluationCacheEntry* evaluationCache);
