// The command-line switches, read once before anything else runs.
#pragma once

struct CommandLineOptions {
  bool runModuleTests = false;
  bool protocolMode = true;
  bool evaluateOnly = false;
  const char* testSuiteFile = nullptr;
  const char* bookFile = nullptr;
  const char* tablebasePath = nullptr;
  bool runBench = false;  // the argument "bench" alone, or followed by a thread count
  int benchThreads = 1;   // that count
  int searchThreads = 1;  // "-p": threads of the batch searches (1..256)
};

// The process-wide options; the output routines read protocolMode.
extern CommandLineOptions commandLineOptions;

// Reads the switches; every argument, the program name included, is compared
// with them as a whole string.
CommandLineOptions parseCommandLine(int argc, char** argv);
