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

// The increment is credited after the move: whatever it is, the limits stay inside
// the clock with a margin of 250 ms, or half a clock shorter than 500 ms.
TEST(TimeBudget, LimitsStayInsideTheClock) {
  struct Case {
    ColourClock clock;
    int target, maximum;
  } cases[] = {
      {{0, 10000, 0, 3000}, 2750, 2750},                          // the increment dwarfs the clock
      {{0, 2000, 0, 2000}, 1750, (2000 + 2000 - 2250) * 95 / 100},  // only the target is held back
      {{0, 10000, 0, 600}, 350, 350},
      {{0, 10000, 0, 500}, 250, 250},
      {{0, 10000, 0, 150}, 75, 75},
      {{0, 10000, 0, 50}, 25, 25},
      {{0, 10000, 0, 1}, 1, 1},
      {{0, 0, 0, 50}, 1, 50 / 10 * 95 / 100},  // without increment the rules give less anyway
      {{0, 0, 0, 1}, 1, 1},
      {{1, 10000, 0, 50}, 50 / 2 * 95 / 100, 5 * 50 / 10 * 95 / 100},  // moves to go ignore the increment
      {{1, 10000, 0, 1}, 1, 1},
      {{40, 10000, 0, 3000}, 3000 / 40 * 95 / 100, 5 * 3000 / 40 * 95 / 100},
  };
  for (const Case& c : cases) {
    const ColourClock& clock = c.clock;
    EXPECT_EQ(c.target, timeBudget(clock, TIME_MODE_TIMED, false)) << clock.timeLeft << " " << clock.increment;
    EXPECT_EQ(c.maximum, timeBudget(clock, TIME_MODE_TIMED, true)) << clock.timeLeft << " " << clock.increment;
  }

  // Over a grid of clocks: at least 1 ms, never all that is left of a clock above 1 ms.
  for (int timeLeft : {1, 2, 3, 10, 50, 99, 499, 500, 501, 1000, 2249, 3000, 60000}) {
    for (int increment : {0, 20, 1000, 3000, 10000, 1000000}) {
      for (int movesToGo : {0, 1, 2, 40}) {
        const ColourClock clock{movesToGo, increment, 0, timeLeft};
        for (bool maximum : {false, true}) {
          const int budget = timeBudget(clock, TIME_MODE_TIMED, maximum);
          EXPECT_GE(budget, 1);
          EXPECT_LE(budget, timeLeft > 1 ? timeLeft - 1 : 1) << timeLeft << " " << increment << " " << movesToGo;
          if (timeLeft >= 500) {
            EXPECT_LE(budget, timeLeft - 250) << timeLeft << " " << increment << " " << movesToGo;
          }
        }
      }
    }
  }
}

// "Move Overhead" is lost on every move: a clock keeps it back for each move its
// share is meant for, a fixed time per move gives up at most half of itself.
TEST(TimeBudget, MoveOverheadIsKeptBackForEveryMoveTheBudgetCovers) {
  struct Case {
    ColourClock clock;
    int overhead, target, maximum;
  } cases[] = {
      {{10, 0, 0, 1000}, 100, 1, 1},  // ten moves in a second, each losing 100 ms
      {{40, 0, 0, 10000}, 100, 6000 / 40 * 95 / 100, 5 * 6000 / 40 * 95 / 100},
      {{40, 0, 39, 10000}, 100, 9900 / 2 * 95 / 100, 5 * 9900 / 10 * 95 / 100},  // the control's last move
      {{0, 0, 0, 60000}, 100, 57000 / 30 * 95 / 100, 57000 / 4 * 95 / 100},
      {{0, 1000, 0, 60000}, 100, (1000 + 58000 / 20) * 95 / 100, (1000 + 58000 / 4) * 95 / 100},
      {{0, 10000, 0, 3000}, 100, 2650, 2650},  // the increment dwarfs the clock: only this move's loss
      {{0, 100, 0, -1}, 100, 2 * 50 * 95 / 100, 50 * 95 / 100},  // movetime 100
      {{0, 1500, 0, -1}, 200, 2 * 1300 * 95 / 100, 1300 * 95 / 100},
      {{0, 1500, 0, -1}, 5000, 2 * 750 * 95 / 100, 750 * 95 / 100},
  };
  for (const Case& c : cases) {
    const ColourClock& clock = c.clock;
    EXPECT_EQ(c.target, timeBudget(clock, TIME_MODE_TIMED, false, c.overhead)) << clock.timeLeft << " " << c.overhead;
    EXPECT_EQ(c.maximum, timeBudget(clock, TIME_MODE_TIMED, true, c.overhead)) << clock.timeLeft << " " << c.overhead;
  }
}

}  // namespace
