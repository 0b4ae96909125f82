#include <algorithm>
#include <csignal>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "base/output.h"
#include "board/board_text.h"
#include "board/fen.h"
#include "board/legality.h"
#include "board/position.h"
#include "eval/eval_command.h"
#include "eval/piece_square.h"
#include "movegen/perft.h"
#include "protocol/bench.h"
#include "protocol/book_answer.h"
#include "protocol/front_end.h"
#include "protocol/search_report.h"
#include "protocol/uci_text.h"
#include "search/search_threads.h"
#include "search/strength_limit.h"
#include "search/transposition_table.h"
#include "tablebase/syzygy.h"
#include "tablebase/tablebase.h"
#include "tools/text.h"

FrontEnd frontEnd;

namespace {

// The position at the end of the current game, in a scratch context.
std::unique_ptr<SearchContext> currentGamePosition() {
  auto context = std::make_unique<SearchContext>();
  setUpFromGame(frontEnd.currentGame, *context);
  return context;
}

void handleUci() {
  sendProtocolLine("id name Vorantis 1.2.8 x32");
  sendProtocolLine("id author Anvolt");
  sendOptionLines();
  sendProtocolLine("uciok");
}

void handleUciNewGame() {
  newGamePending = true;
  frontEnd.searchTemplate->referenceScore = 0;
}

void applyHashSize() {
  if (resizeTranspositionTable(frontEnd.options.hashMegabytes) != 0) {
    logMessage("### Could not allocate a transposition table of %d MB. ###\n", frontEnd.options.hashMegabytes);
  }
}

// Options that replace what a running search uses wait until it has ended. The
// tablebase changes keep their order: a new Nalimov path resets the cache size.
bool hashChangePending = false;
bool threadChangePending = false;
bool clearHashPending = false;
std::vector<OptionChange> tablebaseChangesPending;

// The tables of the new list, and what was found there for the GUI (an empty
// list only turns probing off).
void applySyzygyPath() {
  const char* list = frontEnd.options.syzygyPath.c_str();
  const int found = initialiseSyzygy(list);
  if (found > 0) sendProtocolLine("info string Found %d tablebases", found);
  if (found == SYZYGY_NONE_FOUND) sendProtocolLine("info string No Syzygy tablebases found in %s", list);
  if (found == SYZYGY_NO_LIBRARY) {
    sendProtocolLine("info string The Syzygy library %s could not be loaded (install libfathom1): Syzygy probing is off",
                     SYZYGY_LIBRARY_FILE);
  }
}

void applyTablebaseChange(OptionChange change) {
  if (change == OptionChange::NALIMOV_PATH) initialiseTablebases(frontEnd.options.nalimovPath.c_str());
  if (change == OptionChange::NALIMOV_CACHE) setTablebaseCacheSize(frontEnd.options.nalimovCacheMegabytes);
  if (change == OptionChange::SYZYGY_PATH) applySyzygyPath();
  if (change == OptionChange::SYZYGY_LIMITS) {
    setSyzygyLimits(frontEnd.options.syzygyProbeLimit, frontEnd.options.syzygyFiftyMoveRule);
  }
}

void applyPendingOptions() {
  if (!hashChangePending && !threadChangePending && !clearHashPending && tablebaseChangesPending.empty()) return;
  waitForSearchThreads();
  if (hashChangePending) applyHashSize();
  if (clearHashPending) clearSearchTables();
  if (threadChangePending) setThreadCount(frontEnd.options.threadCount);
  for (OptionChange change : tablebaseChangesPending) applyTablebaseChange(change);
  hashChangePending = threadChangePending = clearHashPending = false;
  tablebaseChangesPending.clear();
}

void handleSetOption(std::string_view line) {
  std::string name, value;
  parseSetOptionLine(line, name, value);
  const OptionChange change = setOption(name, value, frontEnd.options);
  switch (change) {
    case OptionChange::HASH: hashChangePending = true; break;
    case OptionChange::THREADS: threadChangePending = true; break;
    case OptionChange::CLEAR_HASH: clearHashPending = true; break;
    case OptionChange::NALIMOV_PATH:
    case OptionChange::NALIMOV_CACHE:
    case OptionChange::SYZYGY_PATH:
    case OptionChange::SYZYGY_LIMITS: tablebaseChangesPending.push_back(change); break;
    case OptionChange::OWN_BOOK:
    case OptionChange::BOOK_FILE: applyBookOptions(change); break;
    default: break;
  }
  if (!frontEnd.searchRunning) applyPendingOptions();
}

void handlePosition(std::string_view line) {
  Game& game = frontEnd.currentGame;
  resetGame(game);
  frontEnd.positionSearchable = true;
  // Under "UCI_Chess960" the FEN's castling field may name rook files, and castling
  // moves come and go as the king taking its rook.
  std::snprintf(game.tags[TAG_VARIANT], TAG_VALUE_SIZE, "%s", frontEnd.options.chess960 ? CHESS960_VARIANT : "");

  const std::size_t fenAt = findKeyword(line, "fen");
  const std::size_t movesAt = findKeyword(line, "moves");
  std::string fen;
  if (fenAt != std::string_view::npos) {
    const std::size_t start = fenAt + 3;
    const std::size_t end = movesAt != std::string_view::npos && movesAt > fenAt ? movesAt : line.size();
    fen = std::string(line.substr(start, end - start));
    trimText(fen.data());
    fen.resize(std::strlen(fen.c_str()));
    std::snprintf(game.tags[TAG_FEN], TAG_VALUE_SIZE, "%s", fen.c_str());
    std::snprintf(game.tags[TAG_SETUP], TAG_VALUE_SIZE, "1");
    if (!isSearchablePosition(currentGamePosition()->position)) {
      logMessage("### Illegal position: %s ###\n", fen.c_str());
      frontEnd.positionSearchable = false;
    }
  }

  if (movesAt == std::string_view::npos) return;
  int appended = 0;
  if (frontEnd.positionSearchable) {
    std::size_t cursor = movesAt + 5;
    for (;;) {
      const std::string token = nextToken(line, cursor);
      if (token.empty() || appendMove(game, parseCoordinateMove(token)) != 0) break;
      ++appended;
    }
  }
  if (appended < frontEnd.lastMoveListLength - 1) handleUciNewGame();
  frontEnd.lastMoveListLength = appended;
}

void stopSearch() {
  requestStop();
  frontEnd.pondering = false;
  frontEnd.analysing = false;
}

// An idle "stop" has no answer: no command asked for one, and GUIs that answer
// every "readyok" with "stop" would otherwise keep the exchange going forever.
void handleStop() {
  if (frontEnd.searchRunning) {
    stopSearch();
  } else if (!frontEnd.bestMoveReported) {
    reportBestMove(threadContext(0));  // a ponder search ended by itself and still owes its move
  }
}

void handlePonderHit() {
  if (!frontEnd.pondering) {
    // Only a finished ponder search still owes its move; a stray "ponderhit" is ignored.
    if (!frontEnd.searchRunning && !frontEnd.bestMoveReported) reportBestMove(threadContext(0));
    return;
  }
  frontEnd.pondering = false;
  const SearchContext& first = threadContext(0);
  if (first.timeUpWhilePondering && !first.rootUnresolved) {
    requestStop();
  } else {
    endPonderMode();
  }
}

// The legal moves listed after "searchmoves", up to the first token that is none.
void readSearchMoves(std::string_view line, SearchContext& context) {
  context.numberOfAllowedRootMoves = 0;
  const std::size_t at = findKeyword(line, "searchmoves");
  if (at == std::string_view::npos) return;
  std::size_t cursor = at + 11;
  for (;;) {
    const std::string token = nextToken(line, cursor);
    const Move move = parseCoordinateMove(token);
    if (token.empty() || !isLegalMove(context.position, move) || context.numberOfAllowedRootMoves >= 256) break;
    context.allowedRootMoves[context.numberOfAllowedRootMoves++] = static_cast<std::uint16_t>(move);
  }
}

bool keywordGiven(std::string_view line, std::string_view word) {
  return findKeyword(line, word) != std::string_view::npos;
}

// The budget of the clocks, or of "movetime" (a clock with timeLeft -1): target
// and maximum, each the smaller one when both are given. "Move Overhead" is the
// time the GUI or the network loses per move, not the engine's to spend.
void addTimeLimit(const ColourClock& clock, int& target, int& maximum) {
  const int overhead = frontEnd.options.moveOverhead;
  const int clockTarget = timeBudget(clock, TIME_MODE_TIMED, false, overhead);
  const int clockMaximum = timeBudget(clock, TIME_MODE_TIMED, true, overhead);
  target = target == 0 ? clockTarget : std::min(target, clockTarget);
  maximum = maximum == 0 ? clockMaximum : std::min(maximum, clockMaximum);
}

// Reads the limits of "go" into the clocks, the time mode and the search template.
// Every limit given applies and the search ends at the first one reached. The
// clock words count whenever one of them is given, and a "go" without any limit
// plays on the assumed one-second clocks; "infinite" has no time limit.
void readSearchLimits(std::string_view line, SearchContext& context) {
  context.depthLimit = 0;
  context.nodeLimit = 0;
  const bool depthGiven = keywordGiven(line, "depth");
  const bool nodesGiven = keywordGiven(line, "nodes");
  const bool mateGiven = keywordGiven(line, "mate");
  if (depthGiven) {
    const int depth = keywordNumber(line, "depth", 1);
    context.depthLimit = depth < 1 ? 1 : depth;
  }
  if (nodesGiven) {
    const int nodes = keywordNumber(line, "nodes", 1);
    context.nodeLimit = nodes < 1 ? 1 : static_cast<std::uint64_t>(nodes);
  }
  if (mateGiven) {
    frontEnd.searchTask.kind = SEARCH_TASK_MATE;
    frontEnd.searchTask.mateLength = keywordNumber(line, "mate", 0);
  }

  const bool movetimeGiven = keywordGiven(line, "movetime");
  bool clockGiven = false;
  for (const char* word : {"wtime", "btime", "winc", "binc", "movestogo"}) clockGiven |= keywordGiven(line, word);
  const bool infinite = keywordGiven(line, "infinite");
  frontEnd.analysing = infinite;
  context.targetTime = context.maximumTime = 0;
  frontEnd.timeMode = TIME_MODE_UNLIMITED;
  if (infinite) return;

  if (clockGiven || (!movetimeGiven && !depthGiven && !nodesGiven && !mateGiven)) {
    frontEnd.timeMode = TIME_MODE_TIMED;
    const int movesToGo = keywordNumber(line, "movestogo", 0);
    for (int colour = WHITE; colour <= BLACK; ++colour) {
      ColourClock& clock = frontEnd.clocks[colour];
      clock.movesPlayed = context.position.moveNumber - 1;
      // A GUI may send a negative time for a player already late: nothing is left,
      // which is not the fixed time per move that a negative clock means inside.
      const int timeLeft = keywordNumber(line, colour == WHITE ? "wtime" : "btime", 1000);
      clock.timeLeft = timeLeft < 0 ? 0 : timeLeft;
      clock.increment = keywordNumber(line, colour == WHITE ? "winc" : "binc", 0);
      clock.movesToGoLimit = movesToGo > 0 ? movesToGo + clock.movesPlayed : 0;
    }
    addTimeLimit(frontEnd.clocks[frontEnd.clockColour], context.targetTime, context.maximumTime);
  }
  if (movetimeGiven) {
    frontEnd.timeMode = TIME_MODE_TIMED;
    const ColourClock fixedTime = {0, keywordNumber(line, "movetime", 0), 0, -1};
    if (!clockGiven) frontEnd.clocks[WHITE] = frontEnd.clocks[BLACK] = fixedTime;
    addTimeLimit(fixedTime, context.targetTime, context.maximumTime);
  }
}

// Answers a "go" that has nothing to search at once; in analysis or ponder mode
// the answer waits for "stop" or "ponderhit", like that of a finished search.
void answerWithoutSearch(const SearchContext& prepared) {
  SearchContext& context = threadContext(0);
  context = prepared;
  context.iteration = 0;
  context.selectiveDepth = 0;
  context.nodes = 0;
  context.principalVariation.length = 0;
  context.bestScore = 0;
  context.bestMove = NO_MOVE;
  context.startTime = context.currentTime = context.finishTime = 0;
  // The report counts the hits of every thread: the others' are of an older search.
  for (int slot = 0; slot < threadCount(); ++slot) threadContext(slot).tablebaseHits = 0;
  if (frontEnd.pondering || frontEnd.analysing) {
    // As after a search that ended by itself: the move is owed.
    frontEnd.pondering = frontEnd.analysing = false;
    frontEnd.bestMoveReported = false;
  } else {
    reportBestMove(context);
  }
}

// Material options take effect between searches, at the next "go", "eval" or
// "bench": the table is rebuilt, and every position set up afterwards carries sums
// from the new table.
void rebuildMaterialIfChanged() {
  static MaterialValues built;
  if (frontEnd.options.materialValues == built) return;
  buildPieceSquareTable(frontEnd.options.materialValues);
  built = frontEnd.options.materialValues;
}

// A running search is stopped and every thread joined; the options it held back
// take effect. The mutex is given up meanwhile: the old search reports its move.
void endRunningSearch() {
  if (frontEnd.searchRunning) {
    stopSearch();
    frontEnd.mutex.unlock();
    waitForSearchThreads();
    frontEnd.mutex.lock();
  }
  waitForSearchThreads();
  applyPendingOptions();
}

// "bench" replaces the table and the thread count for its run, so a running search
// ends first; the user's settings come back afterwards. "bench N" searches on N
// threads, "bench" alone on one.
void handleBench(std::string_view line) {
  endRunningSearch();
  rebuildMaterialIfChanged();
  runBench(std::max(1, keywordNumber(line, "bench", 1)));
  applyHashSize();
}

// "UCI_LimitStrength": a search is held to the level's nodes (or the user's
// fewer) and finds the lines the level chooses among. A mate search stays a proof.
void limitStrength(SearchContext& context) {
  context.limitedElo = 0;
  const OptionValues& options = frontEnd.options;
  if (!options.limitStrength || frontEnd.searchTask.kind != SEARCH_TASK_NORMAL) return;
  const StrengthLevel level = strengthLevel(options.elo);
  if (level.nodes == 0) return;
  context.limitedElo = options.elo;
  context.strengthSeed = frontEnd.strengthRandom();
  if (context.nodeLimit == 0 || context.nodeLimit > level.nodes) context.nodeLimit = level.nodes;
  context.multiPv = limitedLineCount(options.elo, context.multiPv);
}

void handleGo(std::string_view line) {
  endRunningSearch();
  rebuildMaterialIfChanged();

  SearchContext& context = *frontEnd.searchTemplate;
  frontEnd.searchTask.kind = SEARCH_TASK_NORMAL;
  setUpFromGame(frontEnd.currentGame, context);
  // "go perft N" counts the legal move tree here in the command loop.
  if (findKeyword(line, "perft") != std::string_view::npos) {
    if (frontEnd.positionSearchable) runPerftCommand(context.position, keywordNumber(line, "perft", 1));
    return;
  }
  frontEnd.clockColour = context.position.activeColour;
  readSearchLimits(line, context);
  readSearchMoves(line, context);
  frontEnd.pondering = findKeyword(line, "ponder") != std::string_view::npos;
  context.noTimeStop = frontEnd.pondering;

  if (!frontEnd.positionSearchable) {
    answerWithoutSearch(context);
    return;
  }
  if (answerFromBook(line, context)) return;

  context.drawScore[WHITE] = context.drawScore[BLACK] = 0;
  context.multiPv = frontEnd.options.multiPv;
  limitStrength(context);
  context.callback = reportingCallback;
  frontEnd.bestMoveReported = false;
  frontEnd.searchRunning = true;
  startThreads(frontEnd.searchTask);
}

// "d": the board, its FEN and its key, for people typing at the engine.
void handleDisplay() {
  const auto context = currentGamePosition();
  char diagram[256], fen[256];
  formatBoardDiagram(context->position, diagram, sizeof diagram);
  writeFen(context->position, fen);
  sendProtocolLine("%s", diagram);
  sendProtocolLine("Fen: %s", fen);
  sendProtocolLine("Key: %016llx", static_cast<unsigned long long>(context->position.hashKey));
}

}  // namespace

void initializeFrontEnd() {
  resetGame(frontEnd.currentGame);
  for (ColourClock& clock : frontEnd.clocks) clock = {0, 0, 0, 300000};
  frontEnd.timeMode = TIME_MODE_TIMED;
  frontEnd.clockColour = WHITE;
  SearchContext& context = *frontEnd.searchTemplate;
  setUpFromFen(context, START_FEN);
  context.maximumTime = 5000;
  context.noTimeStop = 0;
  context.referenceScore = 0;
  context.callback = reportingCallback;
  frontEnd.searchTask.kind = SEARCH_TASK_NORMAL;
  frontEnd.searchTask.sourceContext = &context;
  frontEnd.searchTask.mateLength = 0;
  frontEnd.searchRunning = false;
  frontEnd.pondering = false;
  frontEnd.analysing = false;
  frontEnd.bestMoveReported = true;
  newGamePending = false;
  frontEnd.lastMoveListLength = 1000;
  frontEnd.positionSearchable = true;
}

int handleCommand(std::string_view line) {
  const std::string command = commandWord(line);
  if (command == "uci") {
    handleUci();
  } else if (command == "isready") {
    sendProtocolLine("readyok");
  } else if (command == "ucinewgame") {
    handleUciNewGame();
  } else if (command == "setoption") {
    handleSetOption(line);
  } else if (command == "position") {
    handlePosition(line);
  } else if (command == "stop") {
    handleStop();
  } else if (command == "ponderhit") {
    handlePonderHit();
  } else if (command == "go") {
    handleGo(line);
  } else if (command == "quit") {
    stopSearch();
    return 0;
  } else if (command == "d") {
    handleDisplay();
  } else if (command == "bench") {
    handleBench(line);
  } else if (command == "eval") {
    // The table may be rebuilt only while no search reads it; during a search the
    // evaluation uses the table that search plays with.
    if (!frontEnd.searchRunning) {
      waitForSearchThreads();
      rebuildMaterialIfChanged();
    }
    runEvalCommand(currentGamePosition()->position);
  }
  return 1;
}

void commandLoop() {
  std::signal(SIGINT, SIG_IGN);
  std::string line;
  while (std::getline(std::cin, line)) {
    trimText(line.data());
    line.resize(std::strlen(line.c_str()));
    std::lock_guard<std::mutex> lock(frontEnd.mutex);
    if (handleCommand(line) == 0) break;
  }
  // "quit" or the end of input: a running search has been told to stop and ends
  // at its next node; its threads are joined so the process ends cleanly.
  {
    std::lock_guard<std::mutex> lock(frontEnd.mutex);
    stopSearch();
  }
  waitForSearchThreads();
}
