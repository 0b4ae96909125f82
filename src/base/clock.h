// The clocks of the engine: elapsed time on the monotonic clock, which no change of
// the wall clock moves, and the processor time the process has used.
#pragma once

#include <cstdint>

// Milliseconds on the monotonic clock since the process first asked.
std::int32_t currentTimeMs();
// Processor time used by the process, in milliseconds.
std::int32_t processorClockMs();
