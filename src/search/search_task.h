// What the search threads are to do, and the flags a search start consumes.
#pragma once

#include <atomic>
#include <cstdint>

#include "base/relaxed_atomic.h"
#include "movegen/move_list.h"

struct SearchContext;

constexpr std::int32_t SEARCH_TASK_NORMAL = 0;
constexpr std::int32_t SEARCH_TASK_SOLUTIONS = 1;
constexpr std::int32_t SEARCH_TASK_MATE = 2;
constexpr std::int32_t SEARCH_TASK_TEST_MATE = 3;

struct SearchTask {
  std::int32_t kind = SEARCH_TASK_NORMAL;
  SearchContext* sourceContext = nullptr;
  std::int32_t mateLength = 0;
  MoveList solutionMoves{};  // only moves and numberOfMoves are used
  MoveList mateMoves{};
  // Thread 0's best move with its score; the node total of all threads. Written by
  // finishing threads while others may still run.
  RelaxedAtomic<std::int32_t> result{0};
  RelaxedAtomic<std::uint64_t> nodes{0};
};

// Set by "ucinewgame", by a new game detected in "position" and by the test-suite
// runner; the first search thread to start afterwards clears the tables and the flag.
extern std::atomic<bool> newGamePending;
