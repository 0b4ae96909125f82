/*
 * Parses the switches, initialises the modules and then takes one of three paths: the bench, the
 * protocol loop or the batch jobs. The options must be in the global before initializeModules(),
 * which reads them there. Batch jobs run as self tests, test suite, book; a failure in either of
 * the first two returns -1 and skips the rest.
 */
#include "base/output.h"
#include "engine/command_line.h"
#include "engine/startup.h"
#include "protocol/bench.h"
#include "protocol/front_end.h"
#include "search/search_threads.h"
#include "tools/book_builder.h"
#include "tools/self_tests.h"
#include "tools/test_suite.h"

int main(int argc, char** argv) {
  commandLineOptions = parseCommandLine(argc, argv);
  initializeModules();

  if (commandLineOptions.runBench) {
    runBench(commandLineOptions.benchThreads);
    return 0;
  }
  if (commandLineOptions.protocolMode) {
    commandLoop();
    return 0;
  }

  setThreadCount(commandLineOptions.searchThreads);
  if (commandLineOptions.runModuleTests && runSelfTests({commandLineOptions.evaluateOnly, commandLineOptions.tablebasePath != nullptr}) != 0) {
    printDiagnostic("\n##### Moduletest failed! #####\n");
    return -1;
  }
  if (commandLineOptions.testSuiteFile != nullptr && runTestSuite(commandLineOptions.testSuiteFile, commandLineOptions.evaluateOnly) != 0) {
    return -1;
  }
  if (commandLineOptions.bookFile != nullptr) {
    // The build depends on a zero result from the reset, but the files are closed either way.
    if (resetBookIndex() == 0) buildBook(commandLineOptions.bookFile);
    closeBookFiles();
  }
  printDiagnostic("Main thread terminated.\n");
  return 0;
}
