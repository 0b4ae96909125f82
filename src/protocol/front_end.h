// The protocol front end: the game the GUI sent, the search template, the clocks,
// the option values and the flags of a running search, and the command loop.
#pragma once

#include <memory>
#include <mutex>
#include <random>
#include <string_view>

#include "protocol/options.h"
#include "search/search_context.h"
#include "search/search_task.h"
#include "search/time_budget.h"
#include "tools/game.h"
#include "tools/opening_book.h"

struct FrontEnd {
  Game currentGame;
  std::unique_ptr<SearchContext> searchTemplate = std::make_unique<SearchContext>();
  SearchTask searchTask;
  ColourClock clocks[2];
  int timeMode = TIME_MODE_TIMED;
  int clockColour = WHITE;
  bool searchRunning = false;
  bool pondering = false;
  // "go infinite": the best move is owed until "stop", even when the search ends first.
  bool analysing = false;
  bool bestMoveReported = true;
  int lastMoveListLength = 1000;
  // False after a "position" whose FEN the search cannot handle.
  bool positionSearchable = true;
  OptionValues options;
  // The book of "OwnBook" and "Book File", and the generator that draws its moves.
  // bookTurnedOn is the last "OwnBook" acted on: a GUI that sends it again changes nothing.
  OpeningBook openingBook;
  bool bookTurnedOn = false;
  std::mt19937_64 bookRandom{nondeterministicSeed()};
  // The process-wide mutex "MO": held while a command is handled and while a
  // search report is printed, so the two never interleave.
  std::mutex mutex;
};

extern FrontEnd frontEnd;

// The front end's initial state (start-up step 11).
void initializeFrontEnd();

// Reads standard input line by line until "quit" or the end of input.
void commandLoop();

// Executes one trimmed line; 0 after "quit", else 1. The caller holds the mutex.
int handleCommand(std::string_view line);
