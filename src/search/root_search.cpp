/*
 * Searches the root moves for one iteration and holds the steps shared with the search for several
 * lines. Each move is made, searched by mainSearch or aspirationSearch, taken back and, if it is
 * the best so far, recorded in the context. The list is then sorted by the scores kept in the
 * moves' upper bits, which gives the next iteration its order.
 */
#include <algorithm>

#include "board/legality.h"
#include "board/make_move.h"
#include "movegen/move_picker.h"
#include "search/search.h"
#include "search/search_node.h"
#include "search/transposition_table.h"

namespace {

inline Move withScore(Move move, int score) { return withOrderingValue(move, score); }

}  // namespace

void newBestRootMove(SearchContext& context, int score, Move& rootMove, const PrincipalVariation& childPv) {
  // aspirationSearch calls this without testing for a stop, so the value of an interrupted search
  // can arrive here.
  if (context.state != SEARCH_RUNNING) return;
  rootMove = withScore(rootMove, score);
  // A root in the tables reports their verdict, unless the search found a mate
  // (a capped bound at the threshold is none).
  const bool tablebaseVerdict = context.rootInTablebases && score >= -MATE_THRESHOLD && score <= MATE_THRESHOLD;
  // Only the reported score becomes the verdict; the move keeps its search score for sorting.
  context.bestScore = tablebaseVerdict ? context.rootTablebaseScore : score;
  // Only reports read the variation, and a stopped iteration of several lines
  // keeps it as its first line.
  if (context.callback != nullptr || context.multiPv > 1) {
    extendVariation(context.principalVariation, rootMove, childPv);
  }
  context.bestMove = rootMove;
  // A later move has overtaken the first one, so the easy-move mark from the first iteration no
  // longer holds.
  if (context.iteration > 4 && context.rootMoveNumber > 1) {
    context.bestMoveChanged = 1;
    context.easyMove = 0;
  }
  if (context.callback != nullptr) context.callback(REPORT_NEW_BEST_MOVE, &context);
}

// Leaves the move on the board: the caller has to call unmakeMove. The check flag goes into ply
// record 0, where the node at ply 1 looks for it. In iteration 6 a checking move returns 7, any
// other 6.
int makeRootMove(SearchContext& context, Move rootMove) {
  Position& position = context.position;
  const int side = position.activeColour;
  context.currentRootMove = rootMove;
  makeMoveInSearch(context, rootMove, CHILD_PROBES_TABLE);
  if (context.callback != nullptr) context.callback(REPORT_CURRENT_MOVE, &context);
  const bool givesCheck = isSquareAttacked(position, position.kingSquare[1 - side], side, position.allPieces);
  context.plyRecords[0].givesCheck = givesCheck;
  return givesCheck ? context.iteration + 1 : context.iteration;
}

int aspirationSearch(SearchContext& context, int centre, Move& rootMove, PrincipalVariation& childPv, int limit,
                     int depth, bool recordFailHigh) {
  int margin = 20;
  int low = std::max(centre - 20, limit);
  int high = std::min(centre + 20, MATE_SCORE);
  for (int failures = 0;;) {
    const int value = -mainSearch(context, -high, -low, 1, depth - 1, true, false, childPv);
    // Tested before the window, since low can lie below the limit after the fifth failure. The
    // caller's comparison with its best score then rejects the move.
    if (value <= limit) return -MATE_SCORE;
    // Recording it now keeps the better move if a stop interrupts the wider search.
    if (value >= high && recordFailHigh) newBestRootMove(context, value, rootMove, childPv);
    if (value > low && value < high) return value;
    failures += 1;
    if (failures >= 5) {
      low = -MATE_SCORE;
      high = MATE_SCORE;
    } else {
      margin += 10;
      // Centre 40 starts with 20 to 60; a result of 75 makes the margin 30 and the next window 45
      // to 105.
      low = std::max(value - margin, limit);
      high = std::min(value + margin, MATE_SCORE);
    }
  }
}

bool isAllowedRootMove(const SearchContext& context, Move move) {
  if (context.numberOfAllowedRootMoves <= 0) return true;
  const std::uint16_t* allowed = context.allowedRootMoves;
  const std::uint16_t* allowedEnd = allowed + context.numberOfAllowedRootMoves;
  return std::find(allowed, allowedEnd, static_cast<std::uint16_t>(move & 0xFFFF)) != allowedEnd;
}

void buildRootList(SearchContext& context, MoveList& rootList) {
  getLegalMoves(context, rootList);
  if (context.numberOfAllowedRootMoves <= 0) return;
  int kept = 0;
  for (int i = 0; i < rootList.numberOfMoves; ++i) {
    // Filtering in place is possible because kept never runs ahead of i.
    if (isAllowedRootMove(context, rootList.moves[i])) rootList.moves[kept++] = rootList.moves[i];
  }
  // A list that allows none of the legal moves is ignored rather than leaving no move.
  if (kept > 0) {
    rootList.numberOfMoves = kept;
  } else {
    // With the count at 0, isAllowedRootMove accepts every move too, in agreement with the
    // unfiltered list.
    context.numberOfAllowedRootMoves = 0;
  }
}

void rootSearch(SearchContext& context, MoveList& rootList) {
  context.selectiveDepth = context.iteration;
  const bool full = context.iteration <= 1;
  int best = -MATE_SCORE;
  int alpha = -MATE_SCORE;

  // These placeholders lie below any search score and fall with the index, so moves that get no
  // new score keep their order behind the others.
  for (int i = 0; i < rootList.numberOfMoves; ++i) rootList.moves[i] = withScore(rootList.moves[i], -(30001 + i));
  context.rootUnresolved = 0;
  context.plyRecords[0].quietMove = 0;
  context.rootMoveNumber = 1;

  PrincipalVariation childPv;
  for (int i = 0; i < rootList.numberOfMoves; ++i) {
    Move& rootMove = rootList.moves[i];
    const int depth = makeRootMove(context, rootMove);

    int value;
    if (full) {
      value = -mainSearch(context, -MATE_SCORE, -alpha, 1, depth - 1, true, false, childPv);
    } else if (best == -MATE_SCORE) {
      value = aspirationSearch(context, context.previousScore, rootMove, childPv, alpha, depth, true);
    } else {
      // With alpha 25 this only asks whether the move reaches 26. A move that does must pass the
      // same window again as a PV node before its exact score is sought.
      value = -mainSearch(context, -alpha - 1, -alpha, 1, depth - 1, false, false, childPv);
      if (value > alpha) {
        context.rootUnresolved = 1;
        value = -mainSearch(context, -alpha - 1, -alpha, 1, depth - 1, true, false, childPv);
        if (value > alpha) value = aspirationSearch(context, value, rootMove, childPv, alpha, depth, true);
      }
    }
    unmakeMove(context);
    if (stopPending(context)) break;

    if (value > best || full) rootMove = withScore(rootMove, value);
    if (value > best) {
      best = value;
      if (value > alpha) {
        // In the first iteration alpha stays at the bottom, so every move gets a full-window score
        // to sort by.
        if (!full) alpha = value;
        newBestRootMove(context, value, rootMove, childPv);
      }
      if (value >= MATE_SCORE && !full) break;
    }
    context.rootMoveNumber += 1;
    // With a previous score of 30, a best score of -25 is below -20 and leaves the root
    // unresolved.
    context.rootUnresolved = best < context.previousScore - 50;
  }

  sortByValue(rootList.moves, rootList.numberOfMoves);
  if (context.callback != nullptr) storePrincipalVariation(context);
  // Scores of 210 and 40 make the first move easy, since 190 is still below 210.
  if (full && (rootList.numberOfMoves < 2 ||
               orderingValue(rootList.moves[1]) + 150 < orderingValue(rootList.moves[0]))) {
    context.easyMove = 1;
  }
}
