#include "search/time_budget.h"

#include <gtest/gtest.h>

namespace {

TEST(TimeBudget, ClockExamples) {
  struct Case {
    ColourClock clock;
    int mode;
    int target, maximum;
  } cases[] = {
      {{0, 3000, 0, -1}, TIME_MODE_TIMED, 2 * 3000 * 95 / 100, 3000 * 95 / 100},            // movetime 3000
      {{0, 0, 0, 300000}, TIME_MODE_TIMED, 300000 / 30 * 95 / 100, 300000 / 4 * 95 / 100},  // five minutes
      {{40, 0, 0, 300000}, TIME_MODE_TIMED, 300000 / 40 * 95 / 100, 5 * 300000 / 40 * 95 / 100},
      {{0, 0, 0, 1000}, TIME_MODE_TIMED, 31, 95},                                          // "go" alone
      {{0, 2000, 0, 60000}, TIME_MODE_TIMED, (2000 + 3000) * 95 / 100, (2000 + 15000) * 95 / 100},
      {{41, 0, 40, 10000}, TIME_MODE_TIMED, 10000 / 2 * 95 / 100, 5 * 10000 / 10 * 95 / 100},  // last move of a control
      {{0, 0, 0, 0}, TIME_MODE_TIMED, 1, 1},                                               // never 0 or less
      {{0, 0, 0, 300000}, TIME_MODE_UNLIMITED, 0, 0},
      {{0, 2147483647, 0, -1}, TIME_MODE_TIMED, 2147483647, 2040109464},                  // no overflow
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.target, timeBudget(c.clock, c.mode, false)) << c.clock.timeLeft << " " << c.clock.increment;
    EXPECT_EQ(c.maximum, timeBudget(c.clock, c.mode, true)) << c.clock.timeLeft << " " << c.clock.increment;
  }
}

}  // namespace
