// The search-thread slots: their contexts and private memory, starting a search on
// copies of a prepared context, stopping and waiting for it.
#pragma once

#include <cstdint>

#include "search/search_context.h"
#include "search/search_task.h"

// The most threads a search runs on ("Threads").
constexpr int MAX_THREADS = 256;
// The slots whose memory start-up allocates, so that one to four threads never
// allocate; the slots beyond get theirs when a thread count needs them.
constexpr int PREALLOCATED_THREAD_SLOTS = 4;

// Allocates the memory of the first four slots and marks them idle (start-up step 4).
void initializeSearchThreads();

// The context of slot i, a slot below the thread count; slot 0's is the one that reports.
SearchContext& threadContext(int slot);

// Copies the task's context into slots 0..threadCount-1 and starts their threads;
// returns once all are created.
void startThreads(SearchTask& task);

// Every running slot stops at its next node once it has a best move.
void requestStop();
// Pondering ends: time limits count again.
void endPonderMode();
// Waits until every slot has finished. Call it without holding the front end's
// mutex: thread 0's final report needs it.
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
// Clamped to 1..MAX_THREADS. The slots up to the count get their memory (emptied
// tables) and those beyond it and beyond the first four give theirs back; where the
// memory cannot be had, the log says so and the count is the slots that have it.
// Must not be called while threads run.
void setThreadCount(int count);
// How many slots have their memory: the thread count, but at least the first four.
int threadSlotsWithMemory();

// Empties the shared transposition table and every slot's pawn hash and
// evaluation cache. Must not be called while threads run.
void clearSearchTables();

// Whether any slot still runs a search.
bool searchThreadsBusy();
