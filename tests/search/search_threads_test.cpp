// The thread slots' memory: the first four have theirs from start-up, the others
// only while the thread count uses them.
#include <gtest/gtest.h>

#include "board/legality.h"
#include "search/search_task.h"
#include "search/search_threads.h"
#include "test_support.h"

namespace {

TEST(SearchThreads, SlotsBeyondTheFirstFourHaveMemoryOnlyWhileCounted) {
  initializeEngineForTests();
  EXPECT_EQ(1, threadCount());
  EXPECT_EQ(PREALLOCATED_THREAD_SLOTS, threadSlotsWithMemory());

  struct Case {
    int setTo, count, slotsWithMemory;
  };
  const Case cases[] = {{9, 9, 9}, {6, 6, 6}, {2, 2, 4}, {4, 4, 4}, {5, 5, 5}, {0, 1, 4}, {9, 9, 9}};
  for (const Case& c : cases) {
    setThreadCount(c.setTo);
    EXPECT_EQ(c.count, threadCount()) << "set to " << c.setTo;
    EXPECT_EQ(c.slotsWithMemory, threadSlotsWithMemory()) << "set to " << c.setTo;
  }

  // Slots given memory anew search as the others do.
  auto source = contextFromFen("r1bq1rk1/ppp2ppp/2np1n2/2b1p3/2B1P3/2PP1N2/PP3PPP/RNBQ1RK1 w - - 0 7");
  source->depthLimit = 6;
  SearchTask task;
  task.kind = SEARCH_TASK_NORMAL;
  task.sourceContext = source.get();
  runSearchAndWait(task);
  EXPECT_TRUE(isLegalMove(source->position, static_cast<Move>(task.result) & 0xFFFF));
  std::uint64_t sum = 0;
  for (int slot = 0; slot < 9; ++slot) {
    EXPECT_EQ(slot, threadContext(slot).threadIndex);
    EXPECT_EQ(SEARCH_IDLE, threadContext(slot).state);
    sum += threadContext(slot).nodes;
  }
  EXPECT_EQ(sum, searchNodesOf(threadContext(0)));
  EXPECT_FALSE(searchThreadsBusy());
  setThreadCount(1);
  EXPECT_EQ(PREALLOCATED_THREAD_SLOTS, threadSlotsWithMemory());
}

}  // namespace
