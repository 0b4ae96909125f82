/*
 * Treats each game of a PGN file as a test position and scores a search against the moves stored
 * in it. runTestSuite reuses one context and one task for the whole file: a round loads a game,
 * collects its solutions, sets up the FEN, runs the search and compares the answer. testCallback,
 * installed on the context, logs progress and turns the principal variation into SAN by way of a
 * temporary game.
 */
#include "tools/test_suite.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "base/clock.h"
#include "base/output.h"
#include "board/board_text.h"
#include "board/fen.h"
#include "board/legality.h"
#include "eval/evaluate.h"
#include "search/search_task.h"
#include "search/search_threads.h"
#include "tools/game.h"
#include "tools/pgn.h"
#include "tools/text.h"

namespace {

// The solutions are the first move and its chain of alternatives; later moves of the game are not
// read. MAX_MOVES bounds the writes into the list.
void collectSolutions(const Game& game, MoveList& solutions) {
  solutions.numberOfMoves = 0;
  for (const GameMove* move = game.firstMove; move != nullptr && solutions.numberOfMoves < MAX_MOVES;
       move = move->alternative) {
    solutions.moves[solutions.numberOfMoves++] = gameMoveWord(*move);
  }
}

bool listed(const MoveList& list, Move move) {
  for (int i = 0; i < list.numberOfMoves; ++i) {
    if (sameMove(list.moves[i], move)) return true;
  }
  return false;
}

// A mate problem is solved by exactly its key moves, no more and no fewer.
bool mateProblemSolved(const SearchTask& task) {
  // With equal counts, finding each solution among the mate moves shows that the lists match,
  // provided no solution is listed twice.
  if (task.mateMoves.numberOfMoves != task.solutionMoves.numberOfMoves) return false;
  for (int i = 0; i < task.solutionMoves.numberOfMoves; ++i) {
    if (!listed(task.mateMoves, task.solutionMoves.moves[i])) return false;
  }
  return true;
}

}  // namespace

char* principalVariationText(const SearchContext& context) {
  auto game = std::make_unique<Game>();
  resetGame(*game);
  writeFen(context.rootPosition, game->tags[TAG_FEN]);
  std::strcpy(game->tags[TAG_SETUP], "1");
  const PrincipalVariation& pv = context.principalVariation;
  for (int i = 0; i < pv.length && i < 8; ++i) {
    // A move that appendMove refuses ends the line, and the text shows the moves before it.
    if (appendMove(*game, pv.moves[i]) != 0) break;
  }
  char* text = writeMoveText(game->firstMove, "");
  trimText(text);
  resetGame(*game);
  return text;
}

void testCallback(int kind, SearchContext* context) {
  if (kind == REPORT_SEARCH_FINISHED) {
    const long milliseconds = context->finishClock - context->startClock;
    const unsigned long long nodes = totalNodes();
    logMessage("%lld nodes in %ld msec\n", static_cast<long long>(nodes), milliseconds);
    // Nodes per millisecond are thousands of nodes per second: 5,000,000 nodes in 2000 ms give
    // 2500 knps. The threshold also keeps the divisor from being zero.
    if (milliseconds > 1000) logMessage("%ld knps\n", static_cast<long>(nodes / static_cast<unsigned long long>(milliseconds)));
  } else if (kind == REPORT_NEW_BEST_MOVE) {
    char* text = principalVariationText(*context);
    logSearchProgress(context->iteration, currentTimeMs() - context->startTime, text, context->bestScore,
                      context->nodes, context->rootPosition.activeColour == BLACK);
    std::free(text);
  }
}

int runTestSuite(const char* path, bool evaluateOnly) {
  TextBuffer notSolved = createTextBuffer();
  PgnFile pgnFile;
  if (openPgnFile(pgnFile, path) != 0) {
    freeTextBuffer(notSolved);
    return -1;
  }
  const long games = pgnFile.numberOfGames;
  logMessage("\nProcessing file '%s' [%ld game(s)]\n", path, games);

  auto context = std::make_unique<SearchContext>();
  // Tables of its own for "-d"; a search gives every thread the tables of its slot.
  auto pawnHashTable = std::make_unique<PawnHashEntry[]>(PAWN_HASH_ENTRIES);
  auto evaluationCache = std::make_unique<EvaluationCache>();
  clearEvaluationTables(pawnHashTable.get(), evaluationCache.get());
  context->targetTime = context->maximumTime = 60000;
  context->noTimeStop = 0;
  context->referenceScore = 0;
  auto task = std::make_unique<SearchTask>();
  // The task holds a raw pointer; context is declared before task and therefore outlives it.
  task->sourceContext = context.get();

  int solvedCount = 0;
  std::uint64_t nodeSum = 0;
  for (long i = 1; i <= games; ++i) {
    Game* game = loadGame(pgnFile, static_cast<int>(i));
    if (game == nullptr) continue;
    // Points into the game's tags, as mateMark does below, so neither may be used after freeGame.
    const char* white = game->tags[TAG_WHITE];
    logMessage("\n%ld (%ld): %s-%s\n", i, games, white, game->tags[TAG_BLACK]);
    // A position without a FEN or without a solution cannot be tested.
    if (game->tags[TAG_FEN][0] == '\0' || game->firstMove == nullptr) {
      logMessage("### Test position %ld has no %s; skipped. ###\n", i,
                 game->tags[TAG_FEN][0] == '\0' ? "FEN tag" : "solution move");
      appendFormatted(notSolved, "%ld ", i);
      freeGame(game);
      continue;
    }
    logBoard(game->firstMove->position);
    collectSolutions(*game, task->solutionMoves);
    setUpFromFen(*context, game->tags[TAG_FEN]);
    if (!isSearchablePosition(context->position)) {
      logMessage("### Illegal position: %s ###\n", game->tags[TAG_FEN]);
      appendFormatted(notSolved, "%ld ", i);
      freeGame(game);
      continue;
    }
    newGamePending = true;
    context->callback = testCallback;

    bool solved = false;
    // The mate length follows the mark: for "[#3]" atoi starts after the # and stops at the
    // bracket, giving 3. The mark is tested before evaluateOnly, so mate problems are searched in
    // both modes.
    const char* mateMark = std::strstr(white, "[#");
    if (mateMark != nullptr) {
      task->kind = SEARCH_TASK_TEST_MATE;
      task->mateLength = std::atoi(mateMark + 2);
      runSearchAndWait(*task);
      solved = mateProblemSolved(*task);
      nodeSum += task->nodes;
    } else {
      task->kind = SEARCH_TASK_SOLUTIONS;
      // The task is reused, so the length of an earlier mate problem has to be cleared.
      task->mateLength = 0;
      if (evaluateOnly) {
        initializeContext(*context);
        // The score is discarded; solved stays false, and the position adds nothing to the node
        // sum or to the list of unsolved ones.
        evaluatePosition(context->rootPosition, -30000, 30000, pawnHashTable.get(), evaluationCache.get());
      } else {
        runSearchAndWait(*task);
        // A match with any one of the listed moves is enough here, unlike in a mate problem.
        solved = listed(task->solutionMoves, static_cast<Move>(task->result.load()));
        if (!solved) appendFormatted(notSolved, "%ld ", i);
        nodeSum += task->nodes;
      }
    }
    if (solved) ++solvedCount;
    freeGame(game);
  }

  char nodeText[40];
  formatGroupedNumber(nodeSum, nodeText, sizeof nodeText);
  logMessage("\nTestsuite '%s': %d/%ld solved, %s nodes\n", path, solvedCount, games, nodeText);
  logMessage("Not solved: %s\n", notSolved.start);
  freeTextBuffer(notSolved);
  closePgnFile(pgnFile);
  return 0;
}
