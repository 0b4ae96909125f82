// What both harnesses share: the engine's tables built once, and a check that
// fails the run with a message.
#pragma once

#include <cstdio>
#include <cstdlib>

#include "engine/startup.h"

inline void initializeEngineForFuzzing() {
  static const bool initialized = [] {
    initializeModules();
    return true;
  }();
  (void)initialized;
}

// libFuzzer keeps the input that made the check fail.
#define FUZZ_CHECK(condition)                                                            \
  do {                                                                                   \
    if (!(condition)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                      \
    }                                                                                    \
  } while (0)
