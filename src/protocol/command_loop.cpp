#include <csignal>
#include <cstring>
#include <iostream>
#include <string>

#include "board/fen.h"
#include "board/legality.h"
#include "board/position.h"
#include "engine/output.h"
#include "eval/eval_command.h"
#include "eval/piece_square.h"
#include "protocol/front_end.h"
#include "protocol/uci_text.h"
#include "search/transposition_table.h"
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

void handleSetOption(std::string_view line) {
  std::string name, value;
  parseSetOptionLine(line, name, value);
  switch (setOption(name, value, frontEnd.options)) {
    case OptionChange::HASH: applyHashSize(); break;
    case OptionChange::NALIMOV_PATH: initialiseTablebases(frontEnd.options.nalimovPath.c_str()); break;
    case OptionChange::NALIMOV_CACHE: setTablebaseCacheSize(frontEnd.options.nalimovCacheMegabytes); break;
    default: break;
  }
}

void handlePosition(std::string_view line) {
  Game& game = frontEnd.currentGame;
  resetGame(game);
  frontEnd.positionSearchable = true;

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

void handleStop() {
  if (frontEnd.bestMoveReported) sendProtocolLine("readyok");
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
  frontEnd.searchTask.kind = SEARCH_TASK_NORMAL;
  frontEnd.searchTask.sourceContext = &context;
  frontEnd.searchTask.mateLength = 0;
  frontEnd.searchRunning = false;
  frontEnd.pondering = false;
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
  } else if (command == "quit") {
    return 0;
  } else if (command == "d") {
    handleDisplay();
  } else if (command == "eval") {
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
}
