#include "engine/startup.h"

#include "board/bitboard.h"
#include "board/position.h"
#include "engine/output.h"
#include "eval/piece_square.h"
#include "movegen/move_picker.h"
#include "search/transposition_table.h"

void initializeModules() {
  initializeDistances();
  initializeOutput();
  allocateTable(sharedTable, 18);
  clearTable(sharedTable);
  initializeBitboards();
  initializePosition();
  initializeMovePicker();
  allocateTable(spareTable, 14);
  clearTable(spareTable);
  buildPieceSquareTable(MaterialValues{});
}
