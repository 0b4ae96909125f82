#include "search/multi_pv.h"

#include <algorithm>

#include "board/make_move.h"
#include "movegen/move_picker.h"
#include "search/search.h"
#include "search/search_node.h"
#include "search/transposition_table.h"

namespace {

inline Move withScore(Move move, int score) { return withOrderingValue(move, score); }

inline bool sameRootMove(Move a, Move b) { return (a & 0xFFFF) == (b & 0xFFFF); }

// The move's rank at a root the tables rank; elsewhere every move ranks alike.
int tablebaseRank(const SearchContext& context, Move move) {
  const TablebaseRootRanks& ranks = context.tablebaseRootRanks;
  for (int i = 0; i < ranks.count; ++i) {
    if (ranks.moves[i] == (move & 0xFFFF)) return ranks.ranks[i];
  }
  return TABLEBASE_RANK_KEPT;
}

// The context's best move, score and variation become those of the line.
void takeLine(SearchContext& context, const PrincipalVariationLine& line) {
  context.bestMove = line.move;
  context.bestScore = line.score;
  context.principalVariation = line.variation;
}

// The window of a pass's first move is centred on the score the move's line had
// in the last iteration, or on that of the line the pass is for when it had none.
int passCentre(const SearchContext& context, Move move, int first) {
  const MultiPvLines& previous = context.multiPvLines;
  for (int i = 0; i < previous.count; ++i) {
    if (sameRootMove(previous.lines[i].move, move)) return orderingValue(previous.lines[i].move);
  }
  return first < previous.count ? orderingValue(previous.lines[first].move) : context.previousScore;
}

// Moves the root move to index first, the moves between one place down; false
// when it is not in the list from there on.
bool bringToFront(MoveList& rootList, int first, Move move) {
  for (int i = first; i < rootList.numberOfMoves; ++i) {
    if (!sameRootMove(rootList.moves[i], move)) continue;
    const Move found = rootList.moves[i];
    for (int j = i; j > first; --j) rootList.moves[j] = rootList.moves[j - 1];
    rootList.moves[first] = found;
    return true;
  }
  return false;
}

// One pass finds the best of the root moves from index first on, as a single-line
// iteration finds the best of all: the pass's first move in a window around its
// last score (the full window in the first iteration), every other with a zero
// window against the best so far, and only a move that beats it in a window
// around its result. The runner-up, the line the pass's best overtook, has an
// exact score: the next pass starts from it instead of searching it again. The
// first pass also keeps the context's best move as a single-line iteration does.
// False when a stop ended the pass; otherwise the line is filled and the pass's
// best move stands at index first.
//
// At a root the tables rank, a pass searches only the remaining moves of the best
// rank: the first pass the moves the root filter keeps.
bool searchPass(SearchContext& context, MoveList& rootList, int first, PrincipalVariationLine& line,
                PrincipalVariationLine& runnerUp) {
  const bool mainPass = first == 0;
  const bool full = context.iteration <= 1;
  int best = -MATE_SCORE;
  int passRank = TABLEBASE_RANK_LOSS;
  for (int i = first; i < rootList.numberOfMoves; ++i) {
    rootList.moves[i] = withScore(rootList.moves[i], -(30001 + i));
    passRank = std::max(passRank, tablebaseRank(context, rootList.moves[i]));
  }
  context.rootMoveNumber = first + 1;
  int next = first;
  if (runnerUp.move != NO_MOVE && tablebaseRank(context, runnerUp.move) == passRank &&
      bringToFront(rootList, first, runnerUp.move)) {
    line = runnerUp;
    best = line.score;
    rootList.moves[first] = withScore(rootList.moves[first], best);
    context.rootMoveNumber += 1;
    next += 1;
  }
  runnerUp.move = NO_MOVE;

  PrincipalVariation childPv;
  for (int i = next; i < rootList.numberOfMoves; ++i) {
    Move& rootMove = rootList.moves[i];
    if (tablebaseRank(context, rootMove) != passRank) continue;
    const int depth = makeRootMove(context, rootMove);
    int value;
    if (best == -MATE_SCORE) {
      value = full ? -mainSearch(context, -MATE_SCORE, MATE_SCORE, 1, depth - 1, true, false, childPv)
                   : aspirationSearch(context, passCentre(context, rootMove, first), rootMove, childPv, -MATE_SCORE,
                                      depth, mainPass);
    } else {
      value = -mainSearch(context, -best - 1, -best, 1, depth - 1, false, false, childPv);
      if (value > best) {
        if (mainPass) context.rootUnresolved = 1;
        value = -mainSearch(context, -best - 1, -best, 1, depth - 1, true, false, childPv);
        if (value > best) value = aspirationSearch(context, value, rootMove, childPv, best, depth, mainPass);
      }
    }
    unmakeMove(context);
    if (stopPending(context)) return false;

    if (value > best) {
      if (best > -MATE_SCORE) runnerUp = line;
      best = value;
      rootMove = withScore(rootMove, value);
      if (mainPass) newBestRootMove(context, value, rootMove, childPv);
      line.move = rootMove;
      line.score = value;
      extendVariation(line.variation, rootMove, childPv);
    }
    context.rootMoveNumber += 1;
    if (mainPass) context.rootUnresolved = best < context.previousScore - 50;
  }
  line.depth = context.iteration;
  line.selectiveDepth = context.selectiveDepth;
  sortByValue(rootList.moves + first, rootList.numberOfMoves - first);
  // A fail-high that did not hold keeps its score in the first pass: the best
  // move is put first by name.
  bringToFront(rootList, first, line.move);
  return true;
}

// Best first, by the tables' rank and then by score: a later pass can score above
// an earlier one when the search is unstable.
void sortLines(const SearchContext& context, MultiPvLines& found) {
  const auto below = [&context](const PrincipalVariationLine& a, const PrincipalVariationLine& b) {
    const int rankA = tablebaseRank(context, a.move), rankB = tablebaseRank(context, b.move);
    return rankA != rankB ? rankA < rankB : a.score < b.score;
  };
  for (int i = 1; i < found.count; ++i) {
    const PrincipalVariationLine line = found.lines[i];
    int j = i;
    for (; j > 0 && below(found.lines[j - 1], line); --j) found.lines[j] = found.lines[j - 1];
    found.lines[j] = line;
  }
}

bool hasLineOf(const MultiPvLines& lines, Move move) {
  for (int i = 0; i < lines.count; ++i) {
    if (sameRootMove(lines.lines[i].move, move)) return true;
  }
  return false;
}

// After a stop the lines the iteration completed come first, then, up to the
// count, the last iteration's lines of the other moves: each line as deep as it
// has been searched, no move twice.
void keepPreviousLines(MultiPvLines& found, const MultiPvLines& previous, int count) {
  for (int i = 0; i < previous.count && found.count < count; ++i) {
    if (!hasLineOf(found, previous.lines[i].move)) found.lines[found.count++] = previous.lines[i];
  }
}

// Every line's moves become hash moves for the next iteration. The store goes on
// while the moves are legal: a line's own end stops it, not whatever the buffer
// holds after it (an earlier, longer variation, or nothing ever written).
void storeLines(SearchContext& context, const MultiPvLines& lines) {
  for (int i = lines.count - 1; i >= 0; --i) {
    PrincipalVariation& variation = context.principalVariation;
    variation = lines.lines[i].variation;
    if (variation.length < MAX_PLY_RECORDS) variation.moves[variation.length] = NO_MOVE;
    storePrincipalVariation(context);
  }
}

}  // namespace

bool everyLineMates(const MultiPvLines& lines) {
  for (int i = 0; i < lines.count; ++i) {
    if (!isMateWithin(lines.lines[i].score, lines.lines[i].depth)) return false;
  }
  return true;
}

void multiPvRootSearch(SearchContext& context, MoveList& rootList) {
  const int wanted = context.multiPv < MAX_MULTI_PV ? context.multiPv : MAX_MULTI_PV;
  const int count = wanted < rootList.numberOfMoves ? wanted : rootList.numberOfMoves;
  context.selectiveDepth = context.iteration;
  context.rootUnresolved = 0;
  context.plyRecords[0].quietMove = 0;
  // Without a root move iterative deepening has the result already.
  if (count == 0) return;
  // The first pass records its best move anew: still none after a stop means
  // the first line stands as it was.
  context.bestMove = withScore(NO_MOVE, -MATE_SCORE);

  MultiPvLines found;
  found.count = 0;
  PrincipalVariationLine runnerUp;
  runnerUp.move = NO_MOVE;
  bool complete = true;
  for (int first = 0; first < count && complete; ++first) {
    complete = searchPass(context, rootList, first, found.lines[first], runnerUp);
    if (complete) {
      found.count = first + 1;
    } else if (first == 0 && (context.bestMove & 0xFFFF) != NO_MOVE) {
      // As with a single line, a best move the stopped first pass found is played.
      PrincipalVariationLine& line = found.lines[0];
      line.move = context.bestMove;
      line.score = orderingValue(context.bestMove);
      line.depth = context.iteration;
      line.selectiveDepth = context.selectiveDepth;
      line.variation = context.principalVariation;
      found.count = 1;
    }
  }

  sortLines(context, found);
  // A root in the tables reports each line's verdict, mates apart.
  if (context.rootInTablebases) {
    const TablebaseRootRanks& ranks = context.tablebaseRootRanks;
    for (int i = 0; i < found.count; ++i) {
      PrincipalVariationLine& line = found.lines[i];
      if (line.score < -MATE_THRESHOLD || line.score > MATE_THRESHOLD) continue;
      line.score = ranks.count > 0 ? ranks.verdictScore[tablebaseRank(context, line.move)] : context.rootTablebaseScore;
    }
  }
  if (!complete) {
    keepPreviousLines(found, context.multiPvLines, count);
  } else {
    // The next iteration starts with the lines' moves in their order.
    for (int i = 0; i < found.count; ++i) rootList.moves[i] = found.lines[i].move;
  }
  context.multiPvLines = found;
  // Nothing at all before a stop in the first iteration: iterative deepening
  // falls back on the first root move.
  if (found.count == 0) return;
  takeLine(context, found.lines[0]);
  if (!complete) return;
  if (context.callback != nullptr) {
    storeLines(context, found);
    context.callback(REPORT_MULTI_PV_LINES, &context);
  }
  if (context.iteration <= 1 &&
      (rootList.numberOfMoves < 2 || (found.count >= 2 && found.lines[1].score + 150 < found.lines[0].score))) {
    context.easyMove = 1;
  }
}
