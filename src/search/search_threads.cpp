#include "search/search_threads.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <new>
#include <thread>

#include "base/huge_pages.h"
#include "base/output.h"
#include "eval/evaluate.h"
#include "movegen/history.h"
#include "search/search.h"
#include "search/transposition_table.h"

namespace {

// A slot's memory (context, history tables, pawn hash, evaluation cache) is there
// while context is; a SearchContext alone is some 30 KB, the tables some 9 MB.
struct ThreadSlot {
  std::unique_ptr<SearchContext> context;
  std::thread thread;
  HugePageTable<PawnHashEntry> pawnHashTable;
  HugePageTable<EvaluationCache> evaluationCache;
  std::unique_ptr<std::uint16_t[]> historyValue, historyTried, historySuccess;
};

ThreadSlot slots[MAX_THREADS];
// Slots 0..slotsWithMemory-1 have their memory. Changed by the command loop only,
// while no search thread runs.
int slotsWithMemory = 0;
// Read by finishing search threads while the command loop may already change it.
std::atomic<int> activeThreadCount{1};

// One priority step below normal keeps the command loop responsive; where the
// system refuses, the thread simply runs at the normal priority.
void lowerPriority() {
  const auto thread = static_cast<id_t>(syscall(SYS_gettid));
  errno = 0;
  const int priority = getpriority(PRIO_PROCESS, thread);
  if (errno == 0) setpriority(PRIO_PROCESS, thread, priority + 1);
}

void searchThreadMain(SearchContext* context, SearchTask* servedTask) {
  lowerPriority();
  context->state = SEARCH_RUNNING;
  SearchTask& task = *servedTask;
  // The task's result is thread 0's move, the one a search reports; a helper
  // stopped at thread 0's end has only an older iteration's move.
  const bool reports = context->threadIndex == 0;
  switch (task.kind) {
    case SEARCH_TASK_NORMAL: {
      const Move best = iterativeDeepening(*context, nullptr);
      if (reports) task.result = static_cast<std::int32_t>(best);
      break;
    }
    case SEARCH_TASK_SOLUTIONS: {
      const Move best = iterativeDeepening(*context, &task.solutionMoves);
      if (reports) task.result = static_cast<std::int32_t>(best);
      break;
    }
    case SEARCH_TASK_MATE:
    case SEARCH_TASK_TEST_MATE:
      if (reports) {
        mateSearch(*context, task.mateMoves, task.mateLength);
      } else {
        // The mate search fills the task's one list of mating moves: a single
        // thread proves it, the others have nothing to add.
        context->state = SEARCH_STOP;
      }
      break;
    default:
      break;
  }
  task.nodes = totalNodes();
  context->state = SEARCH_IDLE;
  if (context->threadIndex == 0) {
    for (int slot = 1; slot < activeThreadCount; ++slot) slots[slot].context->stopWhenMoveFound = 1;
  }
}

void joinSlot(ThreadSlot& slot) {
  if (slot.thread.joinable()) slot.thread.join();
}

void releaseSlot(ThreadSlot& slot) {
  joinSlot(slot);
  slot.context.reset();
  slot.pawnHashTable.reset();
  slot.evaluationCache.reset();
  slot.historyValue.reset();
  slot.historyTried.reset();
  slot.historySuccess.reset();
}

// The slot's memory, its tables emptied and the slot idle; std::bad_alloc, the
// slot left without memory, when it cannot be had.
void allocateSlot(ThreadSlot& slot) {
  try {
    slot.pawnHashTable = allocateHugePageTable<PawnHashEntry>(PAWN_HASH_ENTRIES);
    slot.evaluationCache = allocateHugePageTable<EvaluationCache>(1);
    slot.historyValue = std::make_unique<std::uint16_t[]>(HISTORY_SIZE);
    slot.historyTried = std::make_unique<std::uint16_t[]>(HISTORY_SIZE);
    slot.historySuccess = std::make_unique<std::uint16_t[]>(HISTORY_SIZE);
    slot.context = std::make_unique<SearchContext>();
  } catch (const std::bad_alloc&) {
    releaseSlot(slot);
    throw;
  }
  clearEvaluationTables(slot.pawnHashTable.get(), slot.evaluationCache.get());
  slot.context->state = SEARCH_IDLE;
}

}  // namespace

void initializeSearchThreads() {
  while (slotsWithMemory < PREALLOCATED_THREAD_SLOTS) {
    allocateSlot(slots[slotsWithMemory]);
    ++slotsWithMemory;
  }
}

SearchContext& threadContext(int slot) { return *slots[slot].context; }

void startThreads(SearchTask& task) {
  sharedTable.writeCount.store(0, std::memory_order_relaxed);
  for (int i = 0; i < activeThreadCount; ++i) {
    ThreadSlot& slot = slots[i];
    slot.context->stopWhenMoveFound = 1;
    joinSlot(slot);
    SearchContext& context = *slot.context;
    context = *task.sourceContext;
    context.pawnHashTable = slot.pawnHashTable.get();
    context.evaluationCache = slot.evaluationCache.get();
    context.state = SEARCH_STOP;
    context.stopWhenMoveFound = 0;
    context.transpositionTable = &sharedTable;
    context.historyValue = slot.historyValue.get();
    context.historyTried = slot.historyTried.get();
    context.historySuccess = slot.historySuccess.get();
    context.threadIndex = i;
    if (i > 0) context.callback = nullptr;
    try {
      slot.thread = std::thread(searchThreadMain, &context, &task);
    } catch (...) {
      printDiagnostic("### Search thread could not be started. ###\n");
      std::exit(1);
    }
  }
}

void requestStop() {
  for (int i = 0; i < activeThreadCount; ++i) slots[i].context->stopWhenMoveFound = 1;
}

void endPonderMode() {
  for (int i = 0; i < activeThreadCount; ++i) slots[i].context->noTimeStop = 0;
}

void waitForSearchThreads() {
  for (int i = 0; i < slotsWithMemory; ++i) joinSlot(slots[i]);
}

void runSearchAndWait(SearchTask& task) {
  startThreads(task);
  waitForSearchThreads();
}

namespace {

// A counter summed over the slots below the thread count where the context is a
// slot's (the one its threadIndex names), else the context's own.
template <typename Counter>
std::uint64_t searchTotalOf(const SearchContext& context, Counter counter) {
  const int index = context.threadIndex;
  const bool slotContext = index >= 0 && index < MAX_THREADS && slots[index].context.get() == &context;
  if (!slotContext) return counter(context);
  std::uint64_t total = 0;
  for (int i = 0; i < activeThreadCount; ++i) total += counter(*slots[i].context);
  return total;
}

std::uint64_t nodesOf(const SearchContext& context) { return context.nodes; }
std::uint64_t tablebaseHitsOf(const SearchContext& context) { return context.tablebaseHits; }

}  // namespace

std::uint64_t totalNodes() { return searchTotalOf(*slots[0].context, nodesOf); }

std::uint64_t searchNodesOf(const SearchContext& context) { return searchTotalOf(context, nodesOf); }

std::uint64_t searchTablebaseHitsOf(const SearchContext& context) { return searchTotalOf(context, tablebaseHitsOf); }

int threadCount() { return activeThreadCount; }

void setThreadCount(int count) {
  count = count < 1 ? 1 : count > MAX_THREADS ? MAX_THREADS : count;
  const int needed = count > PREALLOCATED_THREAD_SLOTS ? count : PREALLOCATED_THREAD_SLOTS;
  while (slotsWithMemory > needed) releaseSlot(slots[--slotsWithMemory]);
  try {
    while (slotsWithMemory < needed) {
      allocateSlot(slots[slotsWithMemory]);
      ++slotsWithMemory;
    }
  } catch (const std::bad_alloc&) {
    logMessage("### Not enough memory for %d search threads: searching with %d. ###\n", count, slotsWithMemory);
    count = slotsWithMemory;
  }
  activeThreadCount = count;
}

int threadSlotsWithMemory() { return slotsWithMemory; }

void clearSearchTables() {
  clearTable(sharedTable);
  for (int i = 0; i < slotsWithMemory; ++i) {
    clearEvaluationTables(slots[i].pawnHashTable.get(), slots[i].evaluationCache.get());
  }
}

bool searchThreadsBusy() {
  for (int i = 0; i < slotsWithMemory; ++i) {
    if (slots[i].context->state != SEARCH_IDLE) return true;
  }
  return false;
}
