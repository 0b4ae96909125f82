#include "eval/evaluate.h"

#include "board/attacks.h"
#include "board/bitboard.h"
#include "eval/endgame_scale.h"
#include "eval/evaluation_scratch.h"
#include "eval/king_safety.h"
#include "eval/passed_pawns.h"
#include "eval/piece_square.h"
#include "eval/pieces.h"

namespace {

constexpr int LAZY_MARGIN = 200;
// Weight by the number of men in the enemy half; seven and more all weigh 20.
constexpr int INVASION_WEIGHT[8] = {0, 2, 5, 8, 11, 14, 17, 20};

int scaleFor(const Position& position, int strongSide) {
  if (kingAndPieces(position, strongSide) > 4 || hasNoDrawishMaterial(position, strongSide)) return 16;
  return endgameScale(position, strongSide);
}

// One king per side where kingSquare says, and no pawn on a back rank: what every
// term below relies on. Set-ups from arbitrary text can break it.
// Every evaluation asks, so the three tests are folded into one branch.
bool isWellFormed(const Position& position) {
  constexpr Bitboard BACK_RANKS = 0xFF000000000000FFull;
  const Bitboard pawns = position.piecesOfType[WHITE_PAWN] | position.piecesOfType[BLACK_PAWN];
  const Bitboard misplaced = (pawns & BACK_RANKS) |
                             (position.piecesOfType[WHITE_KING] ^ bitboards.squareBit[position.kingSquare[WHITE] & 63]) |
                             (position.piecesOfType[BLACK_KING] ^ bitboards.squareBit[position.kingSquare[BLACK] & 63]);
  return misplaced == 0;
}

void recordTerm(EvaluationTrace* trace, const EvaluationScratch& scratch, int term, int (&openingBefore)[2],
                int (&endgameBefore)[2]) {
  if (trace == nullptr) return;
  for (int colour = WHITE; colour <= BLACK; ++colour) {
    trace->termOpening[term][colour] = scratch.openingScore[colour] - openingBefore[colour];
    trace->termEndgame[term][colour] = scratch.endgameScore[colour] - endgameBefore[colour];
    openingBefore[colour] = scratch.openingScore[colour];
    endgameBefore[colour] = scratch.endgameScore[colour];
  }
}

// What the trace reports if the evaluation ends here: the last scale decision, the
// score it scales and the result.
void recordOutcome(EvaluationTrace* trace, int strongSide, int scale, int total, int result) {
  if (trace == nullptr) return;
  trace->finalStrongSide = strongSide;
  trace->finalScale = scale;
  trace->totalScore = total;
  trace->result = result;
}

// Steps 6 to 13: the piece, passer, king-safety and enemy-half terms, blended, from the
// side to move's view. They depend on the position alone, not on the window.
inline int evaluateTerms(const Position& position, const PawnHashEntry& entry, int phase,
                         EvaluationCache* evaluationCache, EvaluationTrace* trace) {
  EvaluationScratch scratch;

  // 6. Set-up of the full evaluation.
  for (int colour = WHITE; colour <= BLACK; ++colour) {
    scratch.pawnAttacks[colour] = squaresAttackedByPawns(position.piecesOfType[PAWN | colour], colour);
    scratch.passedPawns[colour] = entry.passedPawns[colour];
    scratch.holes[colour] = entry.holes[colour];
    scratch.passerPotential[colour] = entry.passerPotential[colour];
    scratch.notOwnPieces[colour] = ~position.piecesOfColour[colour];
    scratch.openingScore[colour] = 0;
    scratch.endgameScore[colour] = 0;
    scratch.kingAttackers[colour] = 0;
    scratch.kingAttackWeight[colour] = 0;
    scratch.invasionCount[colour] = 0;
  }
  int openingBefore[2] = {0, 0}, endgameBefore[2] = {0, 0};

  // 7. Kings whose safety is evaluated.
  for (int colour = WHITE; colour <= BLACK; ++colour) {
    scratch.kingSafetyActive[colour] = kingSafetyActive(position, colour);
    if (scratch.kingSafetyActive[colour]) {
      const Square king = position.kingSquare[colour];
      scratch.kingZone[colour] = bitboards.pieceAttacks[KING][king];
      scratch.kingRecord[colour] = &evaluationTables.kingZoneRecord[king];
    }
  }

  // 8. Pieces.
  evaluatePieces(position, scratch, position.allPieces);
  recordTerm(trace, scratch, TRACE_PIECES, openingBefore, endgameBefore);

  // 9. Trapped and blocked bishops.
  evaluateTrappedBishops(position, scratch);
  recordTerm(trace, scratch, TRACE_TRAPPED_BISHOPS, openingBefore, endgameBefore);

  // 10. Passed pawns.
  if (scratch.passedPawns[WHITE] | scratch.passedPawns[BLACK]) evaluatePassedPawns(position, scratch);
  recordTerm(trace, scratch, TRACE_PASSED_PAWNS, openingBefore, endgameBefore);

  // 11. King safety.
  evaluateActiveKingsSafety(position, scratch, evaluationCache);
  recordTerm(trace, scratch, TRACE_KING_SAFETY, openingBefore, endgameBefore);

  // 12. Enemy-half bonus: pieces that have crossed, weighted by how many did.
  int invasionBonus[2];
  for (int colour = WHITE; colour <= BLACK; ++colour) {
    const int invaders = getNumberOfSetSquares(position.piecesOfColour[colour] & evaluationTables.enemyHalf[colour]);
    // Only the weight stops growing; every man counts in the factor.
    const int weight = INVASION_WEIGHT[invaders < 7 ? invaders : 7];
    invasionBonus[colour] = (scratch.invasionCount[colour] + invaders) * weight;
  }
  if (trace) {
    for (int colour = WHITE; colour <= BLACK; ++colour) {
      trace->termOpening[TRACE_ENEMY_HALF][colour] = invasionBonus[colour];
      trace->termEndgame[TRACE_ENEMY_HALF][colour] = 0;
    }
  }

  // 13. Final blend of the terms.
  const int restOpening =
      scratch.openingScore[WHITE] + invasionBonus[WHITE] - (scratch.openingScore[BLACK] + invasionBonus[BLACK]);
  const int restEndgame = scratch.endgameScore[WHITE] - scratch.endgameScore[BLACK];
  const int rest = blendScores(restOpening, restEndgame, phase);
  return position.activeColour == BLACK ? -rest : rest;
}

inline int evaluate(const Position& position, int alpha, int beta, PawnHashEntry* pawnHashTable,
                    EvaluationCache* evaluationCache, EvaluationTrace* trace) {
  const int sideToMove = position.activeColour;
  // Started now, the load of the terms entry has the pawn and material work to hide behind.
  TermsCacheEntry* const terms = &termsCacheEntry(evaluationCache, position.hashKey);
  if (!trace) __builtin_prefetch(terms);

  // 1. Pawn structure, from the pawn hash table when it holds this configuration.
  PawnHashEntry& entry = pawnHashEntry(pawnHashTable, position.pawnHashKey);
  if (entry.key != position.pawnHashKey || entry.key == 0) {
    EvaluationScratch scratch;
    for (int colour = WHITE; colour <= BLACK; ++colour) {
      scratch.openingScore[colour] = 0;
      scratch.endgameScore[colour] = 0;
    }
    analysePawns(position, scratch);
    scorePawns(position, scratch);
    entry.key = position.pawnHashKey;
    for (int colour = WHITE; colour <= BLACK; ++colour) {
      entry.passedPawns[colour] = scratch.passedPawns[colour];
      entry.holes[colour] = scratch.holes[colour];
      entry.passerPotential[colour] = scratch.passerPotential[colour];
      entry.pawnOpeningScore[colour] = scratch.openingScore[colour];
      entry.pawnEndgameScore[colour] = scratch.endgameScore[colour];
    }
  }

  // 2. Material, squares, pawn structure, bishop pair and the side to move.
  int opening = position.openingValue[WHITE] - position.openingValue[BLACK] + entry.pawnOpeningScore[WHITE] -
                entry.pawnOpeningScore[BLACK];
  int endgame = position.endgameValue[WHITE] - position.endgameValue[BLACK] + entry.pawnEndgameScore[WHITE] -
                entry.pawnEndgameScore[BLACK];
  addMaterialBase(position, opening, endgame);

  // 3. Blend.
  const int phase = phaseWeight(position);
  int score = blendScores(opening, endgame, phase);
  if (sideToMove == BLACK) score = -score;

  if (trace) {
    *trace = EvaluationTrace{};
    for (int colour = WHITE; colour <= BLACK; ++colour) {
      trace->pawnOpening[colour] = entry.pawnOpeningScore[colour];
      trace->pawnEndgame[colour] = entry.pawnEndgameScore[colour];
    }
    trace->baseOpening = opening;
    trace->baseEndgame = endgame;
    trace->phase = phase;
    trace->baseScore = score;
    trace->strongSide = -1;
    trace->scale = 16;
  }
  recordOutcome(trace, -1, 16, score, score);
  if (!isWellFormed(position)) return score;

  // 4. Scale for the side ahead (a level score counts for the side not to move).
  const int strongSide = score > 0 ? sideToMove : 1 - sideToMove;
  int scale = scaleFor(position, strongSide);

  // 5. Lazy exit, while both sides keep enough pieces for the terms to stay small.
  const int scaledScore = score * scale / 16;
  if (trace) {
    trace->strongSide = strongSide;
    trace->scale = scale;
  }
  recordOutcome(trace, strongSide, scale, score, scaledScore);
  if (kingAndPieces(position, WHITE) >= 4 && kingAndPieces(position, BLACK) >= 4 &&
      (scaledScore < alpha - LAZY_MARGIN || scaledScore > beta + LAZY_MARGIN)) {
    if (trace) trace->lazyExit = true;
    return scaledScore;
  }

  // 6-13. The terms, from the cache when this position's are there (never while tracing).
  int rest;
  TermsCacheEntry* cached = trace ? nullptr : terms;
  if (cached && cached->key == position.hashKey && position.hashKey != 0) {
    rest = cached->termsScore;
  } else {
    rest = evaluateTerms(position, entry, phase, evaluationCache, trace);
    if (cached) {
      cached->key = position.hashKey;
      cached->termsScore = rest;
    }
  }
  const int total = score + rest;

  // 14. The scale again if the terms turned the score over.
  const int finalStrongSide = total > 0 ? sideToMove : 1 - sideToMove;
  if (finalStrongSide != strongSide) scale = scaleFor(position, finalStrongSide);
  const int result = total * scale / 16;
  if (trace) trace->restScore = rest;
  recordOutcome(trace, finalStrongSide, scale, total, result);
  return result;
}

}  // namespace

int evaluatePosition(const Position& position, int alpha, int beta, PawnHashEntry* pawnHashTable,
                     EvaluationCache* evaluationCache) {
  return evaluate(position, alpha, beta, pawnHashTable, evaluationCache, nullptr);
}

int evaluatePositionTraced(const Position& position, int alpha, int beta, PawnHashEntry* pawnHashTable,
                           EvaluationCache* evaluationCache, EvaluationTrace& trace) {
  return evaluate(position, alpha, beta, pawnHashTable, evaluationCache, &trace);
}


void clearEvaluationTables(PawnHashEntry* pawnHashTable, EvaluationCache* evaluationCache) {
  clearPawnHashTable(pawnHashTable);
  clearEvaluationCache(evaluationCache);
}
