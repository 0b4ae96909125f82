/*
 * Turns a FEN into a searchable root: the position is read, its derived fields are rebuilt and the
 * per-search state is reset.
 */
#include "search/search_context.h"


#include "board/fen.h"
#include "board/position.h"
#include "search/transposition_table.h"

void initializeContext(SearchContext& context) {
  context.nodes = 0;
  completePosition(context.position);
  context.drawScore[WHITE] = context.drawScore[BLACK] = 0;
  // startThreads points each slot's copy at sharedTable instead.
  context.transpositionTable = &spareTable;
  // Keys of an earlier game left in the history would pass for repetitions.
  for (std::uint64_t& key : context.keyHistory) key = 0;
  for (int ply = 0; ply < 64; ++ply) {
    context.plyRecords[ply].killerMove[0] = NO_MOVE;
    context.plyRecords[ply].killerMove[1] = NO_MOVE;
  }
}

void setUpFromFen(SearchContext& context, const char* text, bool chess960) {
  context.ply = 0;
  readFen(text, context.position, chess960);
  initializeContext(context);
  // Copied only now, with the derived fields filled in.
  context.rootPosition = context.position;
}
