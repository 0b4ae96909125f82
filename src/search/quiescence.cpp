/*
 * Settles a position by recursion: a side not in check may stand on its static evaluation or try
 * the moves of a staged list, while a side in check has to find an evasion. Scores are seen from
 * the side to move, so a child's result is negated. A node learns that it is in check from its
 * parent's ply record, which must therefore be set before the call.
 */
#include "board/bitboard.h"
#include "board/legality.h"
#include "board/position.h"
#include "eval/evaluate.h"
#include "movegen/move_picker.h"
#include "search/search.h"
#include "search/search_node.h"

int quiescence(SearchContext& context, int alpha, int beta, int ply, int quiescenceDepth, bool pvNode,
               PrincipalVariation& pv) {
  pv.length = 0;
  if (enterNode(context)) return 0;
  Position& position = context.position;
  const int side = position.activeColour;

  // Repetition (no fifty-move test here).
  if (isRepetition(context, ply)) return context.drawScore[side];

  const bool inCheck = context.plyRecords[ply - 1].givesCheck != 0;
  int best = -MATE_SCORE;
  int standPat = 0;
  // Stand pat.
  if (!inCheck) {
    standPat = evaluatePosition(position, alpha, beta, context.pawnHashTable, context.evaluationCache);
    best = standPat;
    if (standPat > alpha) {
      if (standPat >= beta) return standPat;
      alpha = standPat;
    }
  }
  // The cap holds in check too, where there is no stand-pat value yet and evasions do not use up
  // quiescence depth.
  if (ply > 63) return evaluatePosition(position, alpha, beta, context.pawnHashTable, context.evaluationCache);

  // Mate-distance bounds.
  if (!inCheck && alpha < ply - MATE_SCORE) {
    if (ply - MATE_SCORE >= beta) return ply - MATE_SCORE;
    alpha = ply - MATE_SCORE;
  }
  if (MATE_SCORE + 1 - ply < beta) {
    if (alpha >= MATE_SCORE + 1 - ply) return MATE_SCORE + 1 - ply;
    beta = MATE_SCORE + 1 - ply;
  }

  MoveList list;
  const int stageList = inCheck ? STAGE_LIST_EVASIONS
                        : quiescenceDepth == 0 ? STAGE_LIST_QUIESCENCE_CHECKS
                                               : STAGE_LIST_QUIESCENCE;
  startMoveList(list, position, context.plyRecords[ply], NO_MOVE, context.historyValue,
                stageList, true);
  // The shared undo fields are saved at the first move made: many nodes make none.
  bool nodeStateSaved = false;
  PlyRecord& record = context.plyRecords[ply];
  // From depth 0 a side not in check hands on -1, so its child no longer gets the list with
  // checks; evasions pass the depth on unchanged.
  const int childDepth = inCheck ? quiescenceDepth : quiescenceDepth - 1;

  for (Move move = pickNextMove(list); move != NO_MOVE; move = pickNextMove(list)) {
    // Delta pruning.
    if (!pvNode && !inCheck) {
      const Square from = moveFrom(move), to = moveTo(move);
      const Piece victim = position.board[to];
      // With a stand pat of 100, a victim worth 300 gives 450: at alpha 500 the capture is skipped
      // unless it gives check.
      int futureValue = positionTables.pieceValue[victim] + standPat + 50;
      if (futureValue < alpha && kindOf(victim) != QUEEN && movePromotion(move) != QUEEN &&
          !(kindOf(position.board[from]) == PAWN &&
            (bitboards.promotionRank[side] & bitboards.squareBit[to]) != 0)) {
        if (movePromotion(move) != 0) futureValue += positionTables.pieceValue[movePromotion(move)] - 100;
        if (kindOf(position.board[from]) == PAWN && to == position.enPassantSquare) futureValue += 100;
        if (futureValue < alpha && !moveGivesCheck(position, move)) {
          // The estimate still raises best, so the returned bound allows for the skipped move.
          if (futureValue > best) best = futureValue;
          continue;
        }
      }
    }

    if (!nodeStateSaved) {
      saveNodeState(context);
      nodeStateSaved = true;
    }
    const MadeMoveTests tests = madeMoveTests(position, move, inCheck);
    if (makeMoveInSearch(context, move, CHILD_SKIPS_TABLE) != 0 ||
        leavesKingAttacked(position, side, moveFrom(move), tests)) {
      unmakeMove(context);
      continue;
    }
    record.givesCheck = givesCheckAfterMove(position, side, move, tests);
    PrincipalVariation childPv;
    const int value = -quiescence(context, -beta, -alpha, ply + 1, childDepth, pvNode, childPv);
    unmakeMove(context);
    // The move is taken back before this test, so a stop unwinds with the position restored; the 0
    // is not a score.
    if (stopPending(context)) return 0;

    if (value > best) {
      best = value;
      if (context.callback != nullptr) extendVariation(pv, move, childPv);
      if (value > alpha) {
        if (value >= beta) return value;
        alpha = value;
      }
    }
  }
  // Out of check best is at least the stand pat, so this value means no evasion was legal: mated
  // at ply 4 scores -29996.
  return best == -MATE_SCORE ? ply - MATE_SCORE : best;
}
