// The static evaluation: one entry point for the searches and the tools, with the
// calling thread's pawn hash table and evaluation cache.
#pragma once

#include <cstdint>

#include "board/types.h"
#include "eval/evaluation_cache.h"
#include "eval/pawn_structure.h"

// The score of the position in centipawns for the side to move. alpha and beta are
// the caller's window from the side to move's view (-30000, 30000 for none): far
// outside it, with enough pieces on the board, the piece terms are skipped. Only the
// two tables are written.
int evaluatePosition(const Position& position, int alpha, int beta, PawnHashEntry* pawnHashTable,
                     EvaluationCache* evaluationCache);

// Terms of one evaluation, for the "eval" command and for tests. Opening and
// endgame values are per colour unless they say White's view.
struct EvaluationTrace {
  std::int32_t pawnOpening[2], pawnEndgame[2];
  std::int32_t baseOpening, baseEndgame;  // White's view: material, squares, pawns, bishop pair, tempo
  std::int32_t phase;
  std::int32_t baseScore;                 // blended, side to move's view
  std::int32_t strongSide, scale;
  bool lazyExit;
  // Piece terms, trapped bishops, passed pawns, king safety, enemy half.
  std::int32_t termOpening[5][2], termEndgame[5][2];
  std::int32_t restScore;                 // blended terms, side to move's view
  std::int32_t totalScore;
  std::int32_t finalStrongSide, finalScale;
  std::int32_t result;
};

inline constexpr int TRACE_PIECES = 0, TRACE_TRAPPED_BISHOPS = 1, TRACE_PASSED_PAWNS = 2, TRACE_KING_SAFETY = 3,
                     TRACE_ENEMY_HALF = 4;

// evaluatePosition that also records its terms.
int evaluatePositionTraced(const Position& position, int alpha, int beta, PawnHashEntry* pawnHashTable,
                           EvaluationCache* evaluationCache, EvaluationTrace& trace);

// Empties both per-thread tables at a new game.
void clearEvaluationTables(PawnHashEntry* pawnHashTable, EvaluationCache* evaluationCache);
