// The four search-thread slots: their contexts and private memory, starting a
// search on copies of a prepared context, stopping and waiting for it.
#pragma once

#include <cstdint>

#include "search/search_context.h"
#include "search/search_task.h"

constexpr int MAX_THREADS = 4;

// Allocates the per-slot memory once and marks every slot idle (start-up step 4).
void initializeSearchThreads();

// The context of slot i; slot 0's is the one that reports.
SearchContext& threadContext(int slot);

// Copies the task's context into slots 0..threadCount-1 and starts their threads;
// returns once all are created.
void startThreads(SearchTask& task);

// Every running slot stops at its next node once it has a best move.
void requestStop();
// Pondering ends: time limits count again.
void endPonderMode();
// Waits until every slot below the thread count has finished. Call it without
// holding the front end's mutex: thread 0's final report needs it.
void waitForSearchThreads();
// startThreads, then waitForSearchThreads.
void runSearchAndWait(SearchTask& task);

// Nodes of all slots below the thread count.
std::uint64_t totalNodes();
// The nodes of the search a context belongs to: all threads' for a slot's context,
// its own for a context searched on its own.
std::uint64_t searchNodesOf(const SearchContext& context);
// The tablebase hits of the search a context belongs to, counted as its nodes are.
std::uint64_t searchTablebaseHitsOf(const SearchContext& context);

int threadCount();
// Clamped to 1..4. Must not be called while threads run.
void setThreadCount(int count);

// Empties the shared transposition table and every slot's pawn hash and
// evaluation cache. Must not be called while threads run.
void clearSearchTables();

// Whether any slot still runs a search.
bool searchThreadsBusy();
