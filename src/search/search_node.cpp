/*
 * Holds the slower checks of enterNode; a limit reached here only sets the state, which
 * stopPending reads right after.
 */
#include "search/search_node.h"

#include <atomic>

#include "base/clock.h"
#include "search/search_threads.h"

namespace {

std::atomic<std::uint32_t> periodicCheckCount{0};

}  // namespace

void periodicCheck(SearchContext& context) {
  if (context.nodeLimit != 0 && searchNodesOf(context) >= context.nodeLimit) context.state = SEARCH_STOP;
  const bool fullCheck = (context.nodes & 0xFFFF) == 0;
  // A short clock cannot wait the 65536 nodes between full checks for its limit.
  const std::int32_t now = currentTimeMs();
  if (fullCheck) context.currentTime = now;
  // Once endPonderMode clears noTimeStop, the limit counts again.
  if (context.maximumTime != 0 && now - context.startTime >= context.maximumTime && context.state == SEARCH_RUNNING &&
      !context.noTimeStop) {
    context.state = SEARCH_STOP;
  }
  if (!fullCheck) return;
  const std::uint32_t count = periodicCheckCount.fetch_add(1, std::memory_order_relaxed);
  // The count is shared by all threads, but startThreads leaves helpers no callback, so a tenth
  // check that falls to one reports nothing.
  if (count % 10 == 0 && context.callback != nullptr) context.callback(REPORT_PROGRESS, &context);
}
