#include <algorithm>

#include "base/clock.h"
#include "board/legality.h"
#include "board/make_move.h"
#include "eval/evaluate.h"
#include "movegen/history.h"
#include "search/search.h"
#include "search/search_node.h"
#include "search/search_task.h"
#include "search/strength_limit.h"
#include "search/transposition_table.h"
#include "tablebase/syzygy.h"

static_assert(SYZYGY_WIN_SCORE <= HIGHEST_WIN_SCORE, "a tablebase win must not read as a mate");

namespace {

bool isSolution(Move move, const MoveList& solutions) {
  for (int i = 0; i < solutions.numberOfMoves; ++i) {
    if (sameMove(move, solutions.moves[i])) return true;
  }
  return false;
}

// A root in the Syzygy tables keeps only the moves that hold the tables' result,
// so a won ending is converted within the fifty-move rule and a draw never lost.
// With several lines every move stays, ranked by the tables for the lines after
// the first.
void keepTablebaseRootMoves(SearchContext& context, MoveList& rootList) {
  context.rootInTablebases = 0;
  context.tablebaseRootRanks.count = 0;
  const Position& position = context.position;
  if (!syzygyAvailable || position.numberOfPieces[WHITE] + position.numberOfPieces[BLACK] > syzygyLargestMen) return;
  int verdict;
  static_assert(sizeof context.tablebaseRootRanks.moves / sizeof(std::uint16_t) >= MAX_MOVES);
  SyzygyRootOrder order;
  if (syzygyRootMoves(position, rootList, verdict, context.multiPv > 1 ? &order : nullptr) == 0) return;
  const int drawScore = context.drawScore[position.activeColour];
  const auto verdictScore = [drawScore](int wdl) { return wdl == SYZYGY_DRAW ? drawScore : syzygyScore(wdl, 0); };
  context.rootInTablebases = 1;
  context.rootTablebaseScore = verdictScore(verdict);
  context.tablebaseHits += 1;
  if (context.multiPv <= 1) return;

  TablebaseRootRanks& ranks = context.tablebaseRootRanks;
  for (int wdl = SYZYGY_LOSS; wdl <= SYZYGY_WIN; ++wdl) ranks.verdictScore[TABLEBASE_RANK_LOSS + wdl - SYZYGY_LOSS] = verdictScore(wdl);
  ranks.verdictScore[TABLEBASE_RANK_KEPT] = context.rootTablebaseScore;
  for (int i = 0; i < rootList.numberOfMoves; ++i) {
    ranks.moves[i] = static_cast<std::uint16_t>(rootList.moves[i] & 0xFFFF);
    ranks.ranks[i] = static_cast<std::int8_t>(i < order.keptCount ? TABLEBASE_RANK_KEPT
                                                                  : TABLEBASE_RANK_LOSS + order.verdict[i] - SYZYGY_LOSS);
  }
  ranks.count = rootList.numberOfMoves;
}

}  // namespace

Move iterativeDeepening(SearchContext& context, const MoveList* solutions) {
  // 1. The first thread of a new game clears the tables.
  if (newGamePending.exchange(false)) {
    clearTable(*context.transpositionTable);
    clearEvaluationTables(context.pawnHashTable, context.evaluationCache);
  }
  // 2-3. Fresh history and counters.
  resetHistoryTables(context.historyValue, context.historyTried, context.historySuccess);
  context.startTime = currentTimeMs();
  do {
    context.startClock = processorClockMs();
  } while (context.startClock < 0);
  context.currentTime = context.startTime + 1;
  context.tablebaseHits = 0;
  context.infoCount = 0;
  context.easyMove = 0;
  context.timeUpWhilePondering = 0;
  context.previousScore = -MATE_SCORE;
  context.bestMove = NO_MOVE;
  context.principalVariation.length = 0;
  context.multiPvLines.count = 0;

  // 4. The root list and the root's undo fields.
  MoveList rootList;
  buildRootList(context, rootList);
  keepTablebaseRootMoves(context, rootList);
  saveNodeState(context);
  context.numberOfRootMoves = rootList.numberOfMoves;
  context.bestMove = withOrderingValue(NO_MOVE, -MATE_SCORE);
  // Without a legal move the result is known: mated now, or a stalemate draw.
  if (rootList.numberOfMoves == 0) {
    context.bestScore = sideToMoveInCheck(context.position) ? -MATE_SCORE : context.drawScore[context.position.activeColour];
    context.bestMove = withOrderingValue(NO_MOVE, context.bestScore);
    context.principalVariation.length = 0;
  }

  MultiPvLines completeLines;
  completeLines.count = 0;
  int minScore = MATE_SCORE, maxScore = -MATE_SCORE;
  int solvedIterations = 0;
  std::uint64_t savedNodes = 0;
  for (int depth = 1; depth <= 64; ++depth) {
    // 5.1 One root search.
    context.bestMoveChanged = 0;
    context.iteration = depth;
    if (context.multiPv > 1) {
      multiPvRootSearch(context, rootList);
      if (context.limitedElo != 0 && !stopPending(context)) keepCompleteLines(completeLines, context.multiPvLines);
    } else {
      rootSearch(context, rootList);
    }

    // 5.2-5.4 Score stability.
    const int elapsed = currentTimeMs() - context.startTime;
    const int score = orderingValue(context.bestMove);
    if (elapsed >= context.targetTime / 32) {
      minScore = std::min(minScore, score);
      maxScore = std::max(maxScore, score);
    }
    const int range = std::max(maxScore, context.referenceScore) - std::min(minScore, context.referenceScore);
    const bool dropped = score < context.previousScore - 50;
    const int expected = std::max(context.previousScore, context.referenceScore);
    context.previousScore = score;

    // 5.5 Solved iterations of a test position.
    if (solutions != nullptr && isSolution(context.bestMove, *solutions)) {
      solvedIterations += 1;
      if (solvedIterations == 1) savedNodes = context.nodes;
    } else {
      savedNodes = context.nodes;
      solvedIterations = 0;
    }

    // 5.6 How long a new iteration may still be begun.
    int iterationTimeLimit;
    if (context.numberOfRootMoves == 1) {
      iterationTimeLimit = context.targetTime / 16;
    } else if (dropped) {
      iterationTimeLimit = 4 * context.targetTime;
      if (elapsed >= context.targetTime / 32) context.easyMove = 0;
    } else if (context.bestMoveChanged) {
      iterationTimeLimit = context.targetTime;
    } else if (range >= 50 && score < expected) {
      iterationTimeLimit = context.targetTime;
    } else if (context.easyMove && score >= expected) {
      iterationTimeLimit = context.targetTime / 4;
    } else {
      iterationTimeLimit = context.targetTime / 2;
    }

    // 5.7-5.10 Whether to go on.
    if (context.state != SEARCH_RUNNING) break;
    if (elapsed >= iterationTimeLimit && context.maximumTime != 0) {
      if (context.noTimeStop) {
        context.timeUpWhilePondering = 1;
      } else {
        context.state = SEARCH_STOP;
        break;
      }
    }
    // Several lines end on mates only once every one of them has its mate.
    const bool mateFound = context.multiPv > 1 && context.multiPvLines.count > 0 ? everyLineMates(context.multiPvLines)
                                                                                : isMateWithin(score, depth);
    if (mateFound || depth == 64 || (context.depthLimit > 0 && depth >= context.depthLimit)) {
      context.state = SEARCH_STOP;
      break;
    }
    if (solutions != nullptr && solvedIterations >= 1) {
      if (score > 20000 ||
          (solvedIterations >= 2 && (score >= 25 || currentTimeMs() - context.startTime >= 3000))) {
        context.state = SEARCH_STOP;
        break;
      }
    }
  }

  // A search stopped before any root move had a result still plays a legal move:
  // the first of the root list, reported as its own line.
  if ((context.bestMove & 0xFFFF) == NO_MOVE && rootList.numberOfMoves > 0) {
    context.bestScore = context.rootInTablebases ? context.rootTablebaseScore
                                                 : evaluatePosition(context.position, -MATE_SCORE, MATE_SCORE,
                                                                    context.pawnHashTable, context.evaluationCache);
    context.bestMove = withOrderingValue(rootList.moves[0], context.bestScore);
    context.principalVariation.moves[0] = static_cast<std::uint16_t>(rootList.moves[0] & 0xFFFF);
    context.principalVariation.length = 1;
  }
  // A limited level plays the line it chooses, not always the best.
  playLimitedLine(context, completeLines);

  // 6-9. Finish: the table's date, the clocks, the report and the node count.
  newSearchDate(*context.transpositionTable);
  context.finishTime = currentTimeMs();
  context.finishClock = processorClockMs();
  if (context.callback != nullptr) context.callback(REPORT_SEARCH_FINISHED, &context);
  context.nodes = savedNodes;
  return context.bestMove;
}
