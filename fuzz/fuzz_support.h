// What both harnesses share: the engine's tables built once, and a scratch
// directory for the files a harness writes.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "engine/startup.h"

// The scratch directory's path; the harness's input file there is removed at exit
// (a crash leaves it behind).
inline const char* fuzzDirectory() {
  static char directory[] = "/tmp/vorantis-fuzz-XXXXXX";
  static const bool initialized = [] {
    if (mkdtemp(directory) == nullptr) std::abort();
    std::atexit([] {
      std::remove((std::string(directory) + "/input.pgn").c_str());
      rmdir(directory);
    });
    initializeModules();
    return true;
  }();
  (void)initialized;
  return directory;
}

// Fails the run with a message (libFuzzer then keeps the input).
#define FUZZ_CHECK(condition)                                                            \
  do {                                                                                   \
    if (!(condition)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                      \
    }                                                                                    \
  } while (0)
