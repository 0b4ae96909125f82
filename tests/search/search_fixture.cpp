/*
 * Gives a test one search context with tables of its own. The constructor allocates the tables
 * once, and setUp loads a position, clears the hash, pawn and evaluation tables and points the
 * context at them. The context only borrows them, so it must not be used after the fixture is
 * gone.
 */
#include "search/search_fixture.h"

#include "board/fen.h"
#include "test_support.h"

SearchFixture::SearchFixture() : context_(std::make_unique<SearchContext>()) {
  initializeEngineForTests();
  allocateTable(table_, 18);
  pawnHashTable_ = std::make_unique<PawnHashEntry[]>(PAWN_HASH_ENTRIES);
  evaluationCache_ = std::make_unique<EvaluationCache>();
  for (auto& table : history_) table = std::make_unique<std::uint16_t[]>(HISTORY_SIZE);
}

// Only table_ needs an explicit release; the other buffers belong to unique_ptr members.
SearchFixture::~SearchFixture() { releaseTable(table_); }

// Every call returns the same context, so a reference from an earlier call then shows the new
// position.
SearchContext& SearchFixture::setUp(const std::string& fen) {
  SearchContext& context = *context_;
  setUpFromFen(context, fen.c_str());
  clearTable(table_);
  clearEvaluationTables(pawnHashTable_.get(), evaluationCache_.get());
  context.transpositionTable = &table_;
  context.pawnHashTable = pawnHashTable_.get();
  context.evaluationCache = evaluationCache_.get();
  context.historyValue = history_[0].get();
  context.historyTried = history_[1].get();
  context.historySuccess = history_[2].get();
  context.callback = nullptr;
  context.state = SEARCH_RUNNING;
  context.stopWhenMoveFound = 0;
  context.noTimeStop = 0;
  // Zero means no limit here; a test sets its own limits after setUp, which would wipe earlier
  // ones.
  context.targetTime = context.maximumTime = 0;
  context.depthLimit = 0;
  context.nodeLimit = 0;
  context.numberOfAllowedRootMoves = 0;
  context.referenceScore = 0;
  context.threadIndex = 0;
  return context;
}
