#include "search/time_budget.h"

#include <algorithm>
#include <climits>

namespace {

// Kept back from the clock for the answer to reach the interface: the search reads
// the clock only every 65536 nodes (a tenth of a second on a slow machine), and the
// pipe and the interface take their share. A short clock keeps back half of what
// is left instead.
constexpr long long CLOCK_MARGIN_MS = 250;

}  // namespace

int timeBudget(const ColourClock& clock, int timeMode, bool maximum, int moveOverhead) {
  if (timeMode == TIME_MODE_UNLIMITED) return 0;
  // 64-bit arithmetic, so that absurd clock values cannot overflow; the results
  // equal 32-bit ones for every real clock.
  const long long limit = clock.movesToGoLimit;
  const long long overhead = std::max(moveOverhead, 0);
  const long long movesLeft = limit > 0 ? limit - clock.movesPlayed % clock.movesToGoLimit : 0;
  // The moves this clock's share is meant for, each of which loses the overhead.
  const long long movesCovered = limit > 0 ? movesLeft : clock.increment <= 0 ? 30 : 20;
  const long long fullClock = clock.timeLeft;
  const long long timeLeft = fullClock < 0 ? fullClock : std::max(fullClock - overhead * movesCovered, 0LL);
  const long long increment =
      fullClock < 0 ? std::max(clock.increment - overhead, clock.increment / 2LL) : clock.increment;

  long long value;
  if (!maximum) {
    if (timeLeft < 0) {
      value = 2 * increment;
    } else if (limit <= 0) {
      value = increment <= 0 ? timeLeft / 30 : increment + timeLeft / 20;
    } else if (movesLeft < 2) {
      value = timeLeft / 2;
    } else {
      value = timeLeft / movesLeft;
    }
  } else {
    if (timeLeft < 0) {
      value = increment;
    } else if (limit > 0) {
      value = 5 * timeLeft / std::max(movesLeft, 10LL);
    } else {
      value = std::min(std::max(timeLeft + increment - 2250, timeLeft / 10), increment + timeLeft / 4);
    }
  }
  value = value * 95 / 100;
  // The increment is credited only after the move, so a large one must not lend
  // time the clock does not have.
  if (fullClock >= 0) {
    const long long available = std::max(fullClock - overhead, 0LL);
    value = std::min(value, available - std::min(CLOCK_MARGIN_MS, available / 2));
  }
  if (value > INT_MAX) return INT_MAX;
  return value <= 0 ? 1 : static_cast<int>(value);
}
