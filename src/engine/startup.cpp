#include "engine/startup.h"

#include "board/bitboard.h"
#include "board/position.h"
#include "engine/output.h"
#include "eval/evaluation_tables.h"
#include "search/transposition_table.h"

void initializeModules() {
  initializeDistances();
  initializeOutput();
  allocateTable(sharedTable, 18);
  clearTable(sharedTable);
  initializeBitboards();
  initializePosition();
  allocateTable(spareTable, 14);
  clearTable(spareTable);
  initializeEvaluation();
}
