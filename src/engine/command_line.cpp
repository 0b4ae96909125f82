/*
 * Turns the argument list into a CommandLineOptions in one left-to-right pass, then tests
 * separately for the bench form. A repeated switch overrides its earlier value, and an unknown
 * argument, or a value switch at the very end, is skipped without a message. Just -m and -t leave
 * protocol mode.
 */
#include "engine/command_line.h"

#include <cstdlib>
#include <cstring>

#include "search/search_threads.h"

CommandLineOptions commandLineOptions;

namespace {

// A thread count held to 1..MAX_THREADS; text that is not a number gives 1.
int threadCountOf(const char* text) {
  // Parsing stops at the first non-digit, so "8x" gives 8; a huge number saturates in strtol and
  // is then cut to MAX_THREADS.
  const long threads = std::strtol(text, nullptr, 10);
  return threads < 1 ? 1 : threads > MAX_THREADS ? MAX_THREADS : static_cast<int>(threads);
}

bool isNumber(const char* text) {
  if (*text == '\0') return false;
  for (; *text != '\0'; ++text) {
    if (*text < '0' || *text > '9') return false;
  }
  return true;
}

}  // namespace

CommandLineOptions parseCommandLine(int argc, char** argv) {
  CommandLineOptions options;
  for (int i = 0; i < argc; ++i) {
    const char* argument = argv[i];
    const bool hasValue = i + 1 < argc;
    if (std::strcmp(argument, "-m") == 0) {
      options.runModuleTests = true;
      options.protocolMode = false;
    } else if (std::strcmp(argument, "-d") == 0) {
      options.evaluateOnly = true;
    } else if (std::strcmp(argument, "-t") == 0 && hasValue) {
      // The increment consumes the value, so a file named "-m" is not read as a switch.
      options.testSuiteFile = argv[++i];
      options.protocolMode = false;
    } else if (std::strcmp(argument, "-e") == 0 && hasValue) {
      options.tablebasePath = argv[++i];
    } else if (std::strcmp(argument, "-b") == 0 && hasValue) {
      options.bookFile = argv[++i];
    } else if (std::strcmp(argument, "-p") == 0 && hasValue) {
      options.searchThreads = threadCountOf(argv[++i]);
    }
  }
  // "bench", or "bench N" with a thread count.
  if ((argc == 2 || (argc == 3 && isNumber(argv[2]))) && std::strcmp(argv[1], "bench") == 0) {
    // protocolMode stays true here, so main has to test runBench first. "bench 0" runs with one
    // thread.
    options.runBench = true;
    options.benchThreads = argc == 3 ? threadCountOf(argv[2]) : 1;
  }
  return options;
}
