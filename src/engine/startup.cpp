/*
 * Brings the modules up in one fixed sequence, taking the protocol mode and tablebase path from
 * commandLineOptions, which must already be filled.
 */
#include "engine/startup.h"

#include "base/output.h"
#include "board/bitboard.h"
#include "board/position.h"
#include "engine/command_line.h"
#include "eval/evaluation_tables.h"
#include "movegen/move_picker.h"
#include "protocol/front_end.h"
#include "search/search_threads.h"
#include "search/transposition_table.h"
#include "tablebase/tablebase.h"

void initializeModules() {
  initializeDistances();
  // Set ahead of the remaining modules, since the mode decides where diagnostics go.
  setProtocolMode(commandLineOptions.protocolMode);
  initializeOutput();
  allocateTable(sharedTable, 18);
  clearTable(sharedTable);
  initializeSearchThreads();
  initializeBitboards();
  // Has to follow initializeBitboards(), whose tables must exist first.
  initializePosition();
  initializeMovePicker();
  allocateTable(spareTable, 14);
  clearTable(spareTable);
  initializeEvaluation();
  initializeFrontEnd();
  if (commandLineOptions.tablebasePath != nullptr) initialiseTablebases(commandLineOptions.tablebasePath);
}
