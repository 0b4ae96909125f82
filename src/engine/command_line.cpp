#include "engine/command_line.h"

#include <cstdlib>
#include <cstring>

CommandLineOptions commandLineOptions;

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
      options.testSuiteFile = argv[++i];
      options.protocolMode = false;
    } else if (std::strcmp(argument, "-e") == 0 && hasValue) {
      options.tablebasePath = argv[++i];
    } else if (std::strcmp(argument, "-b") == 0 && hasValue) {
      options.bookFile = argv[++i];
    } else if (std::strcmp(argument, "-p") == 0 && hasValue) {
      const int threads = std::atoi(argv[++i]);
      options.searchThreads = threads < 1 ? 1 : threads > 4 ? 4 : threads;
    }
  }
  if (argc == 2 && std::strcmp(argv[1], "bench") == 0) options.runBench = true;
  return options;
}
