// King safety: attacks on the king zone gathered by the piece terms, the distance
// of the king's own queen, and the pawn shelter and storm, cached per pawn
// structure, king square and castling rights in the evaluation cache.
#pragma once

#include <cstdint>

#include "board/types.h"
#include "eval/evaluation_scratch.h"

inline constexpr int EVALUATION_CACHE_ENTRIES = 524288;  // indexed by key & 0x7FFFF

struct EvaluationCacheEntry {
  std::uint64_t key;  // 0 marks an empty entry
  std::int32_t shelterValue;
};
static_assert(sizeof(EvaluationCacheEntry) == 16);

// Whether the king of this colour is evaluated for safety: the opponent has a
// queen and at least one more piece.
bool kingSafetyActive(const Position& position, int kingColour);

// The pawn shelter and storm value of a king of the colour standing on the
// square; 0 or more, larger is worse.
int shelterValue(const Position& position, int colour, Square kingSquare);

// Lowers the king's side opening score by the attack, queen-distance and
// shelter terms. Only for a king whose kingSafetyActive flag is set.
void evaluateKingSafety(const Position& position, EvaluationScratch& scratch, int kingColour,
                        EvaluationCacheEntry* evaluationCache);

// Empties a cache of EVALUATION_CACHE_ENTRIES entries (a new game): every key becomes 0.
void clearEvaluationCache(EvaluationCacheEntry* evaluationCache);
