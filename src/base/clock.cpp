/*
 * Both clocks give whole milliseconds in 32 bits; elapsed time counts from the first call, which
 * fixes the start and itself returns about 0.
 */
#include "base/clock.h"

#include <chrono>
#include <ctime>

std::int32_t currentTimeMs() {
  static const auto processStart = std::chrono::steady_clock::now();
  const auto elapsed = std::chrono::steady_clock::now() - processStart;
  return static_cast<std::int32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

std::int32_t processorClockMs() {
  return static_cast<std::int32_t>(static_cast<double>(std::clock()) * 1000.0 / CLOCKS_PER_SEC);
}
