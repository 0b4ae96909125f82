#include "engine/command_line.h"
#include "engine/output.h"
#include "engine/startup.h"
#include "protocol/front_end.h"
#include "tools/bench.h"

int main(int argc, char** argv) {
  commandLineOptions = parseCommandLine(argc, argv);
  initializeModules();

  if (commandLineOptions.runBench) {
    runBench();
    return 0;
  }
  if (commandLineOptions.protocolMode) {
    commandLoop();
    return 0;
  }
  printDiagnostic("Main thread terminated.\n");
  return 0;
}
