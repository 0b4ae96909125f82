#include "engine/command_line.h"
#include "engine/startup.h"

int main(int argc, char** argv) {
  commandLineOptions = parseCommandLine(argc, argv);
  initializeModules();
  return 0;
}
