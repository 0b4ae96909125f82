#include "base/clock.h"
#include "board/legality.h"
#include "board/make_move.h"
#include "eval/evaluate.h"
#include "movegen/history.h"
#include "movegen/move_picker.h"
#include "search/search.h"
#include "search/search_node.h"
#include "search/transposition_table.h"

namespace {

inline bool moverKingSafe(const Position& position) {
  const int mover = 1 - position.activeColour;
  return !isSquareAttacked(position, position.kingSquare[mover], position.activeColour, position.allPieces);
}

inline bool sideToMoveNotInCheck(const Position& position) { return !sideToMoveInCheck(position); }

// Whether the side to move has a legal move (it is in check whenever this is asked).
bool hasLegalMove(SearchContext& context) {
  MoveList list;
  getLegalMoves(context, list);
  return list.numberOfMoves > 0;
}

// The longest mate asked for: the deepest ply of its proof, and the legality test
// one ply below it, stay inside the ply records and the key history.
constexpr int MAX_MATE_LENGTH = (MAX_PLY_RECORDS - 2) / 2;

// Whether a proof is still to go on: every move counts as a node, and like every
// other search it stops on "stop", at the hard time limit and at the node limit;
// the mating moves proven before stand.
inline bool mateSearchStopped(SearchContext& context) { return enterNode(context); }

// Thread 0 keeps the move it will play and the line it reports together.
void recordMateLine(SearchContext& context, Move move, int score, const PrincipalVariation& childPv) {
  context.bestScore = score;
  context.bestMove = withOrderingValue(move, score);
  extendVariation(context.principalVariation, move, childPv);
}

bool isQuiet(const Position& position, Move move) {
  const Square to = moveTo(move);
  return position.board[to] == NO_PIECE && movePromotion(move) == 0 &&
         !(kindOf(position.board[moveFrom(move)]) == PAWN && to == position.enPassantSquare);
}

// The attacker's last ply tries captures and checks only; every other ply all moves.
void startMateSearchList(SearchContext& context, MoveList& list, int ply, int depth, bool inCheck, Move hashMove) {
  const int stageList = depth == 1 ? STAGE_LIST_MATE : inCheck ? STAGE_LIST_EVASIONS : STAGE_LIST_NORMAL;
  startMoveList(list, context.position, context.plyRecords[ply], depth == 1 ? NO_MOVE : hashMove,
                context.historyValue, stageList, true);
  saveNodeState(context);
}

int mateSearchNode(SearchContext& context, int alpha, int beta, int ply, int depth, PrincipalVariation& pv) {
  Position& position = context.position;
  const bool inCheck = !sideToMoveNotInCheck(position);
  pv.length = 0;
  int best = -MATE_SCORE;
  Move bestMove = NO_MOVE;
  if (isRepetition(context, ply)) return 0;
  // The defender after the attacker's last move (a mate in one asked at the root):
  // mated exactly when it has no legal move.
  if (depth <= 0) return inCheck && !hasLegalMove(context) ? ply - MATE_SCORE : 0;

  Move hashMove = NO_MOVE;
  HashEntryData entry;
  if (probeTable(*context.transpositionTable, position.hashKey, entry)) {
    if (entry.move != NO_MOVE && isPseudoLegalMove(position, entry.move)) {
      hashMove = entry.move;
      pv.moves[0] = static_cast<std::uint16_t>(hashMove);
      pv.length = 1;
    }
    if (entry.depth >= depth) {
      const int value = valueFromTable(entry.value, ply);
      if (entry.bound == BOUND_EXACT || (entry.bound == BOUND_LOWER && value >= beta) ||
          (entry.bound == BOUND_UPPER && alpha >= value)) {
        return value;
      }
    }
  }

  PlyRecord& record = context.plyRecords[ply];
  inheritKillers(context, ply);
  MoveList list;
  startMateSearchList(context, list, ply, depth, inCheck, hashMove);

  const int alphaAtEntry = alpha;
  PrincipalVariation childPv;
  for (Move move = pickNextMove(list); move != NO_MOVE; move = pickNextMove(list)) {
    if (mateSearchStopped(context)) return 0;
    if (makeMoveInSearch(context, move, CHILD_PROBES_TABLE) != 0 || !moverKingSafe(position)) {
      unmakeMove(context);
      continue;
    }
    int value;
    childPv.length = 0;
    if (depth == 1) {
      if (sideToMoveNotInCheck(position)) {
        unmakeMove(context);
        continue;
      }
      value = hasLegalMove(context) ? 0 : MATE_SCORE - 1 - ply;
    } else {
      value = -mateSearchNode(context, -beta, -alpha, ply + 1, depth - 1, childPv);
    }
    unmakeMove(context);
    if (mateSearchStopped(context)) return 0;
    if (value > best) {
      best = value;
      extendVariation(pv, move, childPv);
      if (value > alpha) {
        bestMove = move & 0xFFFF;
        alpha = value;
        if (value >= beta) break;
      }
    }
  }

  if (best == -MATE_SCORE) best = inCheck ? ply - MATE_SCORE : context.drawScore[position.activeColour];
  if (bestMove != NO_MOVE && isQuiet(position, bestMove)) {
    addHistoryValue(context.historyValue, historyIndex(position, bestMove), depth * depth);
    recordKiller(record, killerWord(position, bestMove));
  }
  const int bound = best <= alphaAtEntry ? BOUND_UPPER : best >= beta ? BOUND_LOWER : BOUND_EXACT;
  storeEntry(*context.transpositionTable, position.hashKey, valueToTable(best, ply), depth, bestMove, bound);
  return best;
}

// A deeper iteration proves a shorter mate again; the move is listed once, with the
// best score any iteration gave it, so the list is exactly the set of mating moves.
void recordMatingMove(MoveList& mateMoves, Move move) {
  for (int i = 0; i < mateMoves.numberOfMoves; ++i) {
    if (sameMove(mateMoves.moves[i], move)) {
      if (orderingValue(move) > orderingValue(mateMoves.moves[i])) mateMoves.moves[i] = move;
      return;
    }
  }
  if (mateMoves.numberOfMoves < MAX_MOVES) mateMoves.moves[mateMoves.numberOfMoves++] = move;
}

int mateSearchRoot(SearchContext& context, int alpha, int beta, int depth, MoveList& mateMoves) {
  Position& position = context.position;
  const bool inCheck = !sideToMoveNotInCheck(position);
  inheritKillers(context, 0);
  MoveList list;
  startMateSearchList(context, list, 0, depth, inCheck, NO_MOVE);

  int result = -MATE_SCORE;
  PrincipalVariation childPv;
  context.rootMoveNumber = 0;
  for (Move move = pickNextMove(list); move != NO_MOVE; move = pickNextMove(list)) {
    if (mateSearchStopped(context)) break;
    if (!isAllowedRootMove(context, move)) continue;
    if (makeMoveInSearch(context, move, CHILD_PROBES_TABLE) != 0 || !moverKingSafe(position) ||
        (depth == 1 && sideToMoveNotInCheck(position))) {
      unmakeMove(context);
      continue;
    }
    context.currentRootMove = move;
    context.rootMoveNumber += 1;
    childPv.length = 0;
    const int value = -mateSearchNode(context, -beta, -alpha, 1, depth - 1, childPv);
    unmakeMove(context);
    if (mateSearchStopped(context)) break;
    if (value >= result) {
      // Only a proven mate becomes the line to report: a refuted move's bound is no
      // score, and its line is not the move played.
      if (value > alpha) {
        recordMateLine(context, move, value, childPv);
        recordMatingMove(mateMoves, context.bestMove);
        if (context.callback != nullptr) context.callback(REPORT_NEW_BEST_MOVE, &context);
      }
      result = value;
    }
  }
  if (result != -MATE_SCORE) return result;
  return inCheck ? -MATE_SCORE : context.drawScore[position.activeColour];
}

}  // namespace

void mateSearch(SearchContext& context, MoveList& mateMoves, int mateLength) {
  Position& position = context.position;
  context.startTime = currentTimeMs();
  context.startClock = processorClockMs();
  context.currentTime = context.startTime + 1;
  context.infoCount = 0;
  context.tablebaseHits = 0;
  clearTable(*context.transpositionTable);
  buildRootList(context, mateMoves);
  context.numberOfRootMoves = mateMoves.numberOfMoves;
  const Move firstRootMove = mateMoves.numberOfMoves > 0 ? mateMoves.moves[0] : NO_MOVE;
  context.state = SEARCH_RUNNING;
  mateMoves.numberOfMoves = 0;
  clearHistoryValues(context.historyValue);
  context.bestMove = NO_MOVE;
  context.bestScore = -MATE_SCORE;
  context.principalVariation.length = 0;

  if (mateLength > MAX_MATE_LENGTH) mateLength = MAX_MATE_LENGTH;
  for (int i = 0; i < mateLength && context.state == SEARCH_RUNNING; ++i) {
    if (context.depthLimit > 0 && 2 * i + 1 > context.depthLimit) break;
    context.iteration = context.selectiveDepth = 2 * i + 1;
    mateSearchRoot(context, 29998 - 2 * i, 29999 - 2 * i, 2 * i + 1, mateMoves);
  }
  context.finishTime = currentTimeMs();
  context.finishClock = processorClockMs();
  context.state = SEARCH_STOP;

  int kept = 0;
  while (kept < mateMoves.numberOfMoves && orderingValue(mateMoves.moves[kept]) >= 30001 - 2 * mateLength) ++kept;
  mateMoves.numberOfMoves = kept;
  // Without a proven mate the GUI still gets a legal move to play, reported as its
  // own line; a root without moves is mated or a stalemate draw.
  if ((context.bestMove & 0xFFFF) == NO_MOVE) {
    if (firstRootMove != NO_MOVE) {
      const int estimate = evaluatePosition(position, -MATE_SCORE, MATE_SCORE, context.pawnHashTable,
                                            context.evaluationCache);
      PrincipalVariation none;
      none.length = 0;
      recordMateLine(context, firstRootMove, estimate, none);
    } else {
      context.bestScore = sideToMoveInCheck(position) ? -MATE_SCORE : context.drawScore[position.activeColour];
    }
  }
  if (context.callback != nullptr) context.callback(REPORT_SEARCH_FINISHED, &context);
}
