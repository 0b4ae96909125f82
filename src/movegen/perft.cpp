#include "movegen/perft.h"

#include "base/output.h"
#include "board/legality.h"
#include "board/make_move.h"
#include "board/move_text.h"
#include "movegen/history.h"
#include "movegen/legal_moves.h"
#include "movegen/move_list.h"
#include "movegen/move_picker.h"
#include "search/search_context.h"

namespace {

// Perft keeps no history: every quiet move reads 0.
std::uint16_t perftHistory[HISTORY_SIZE];

std::uint64_t countLeaves(SearchContext& context, int depth);

// Makes the move the way the search does; the leaves below it when it is legal, else 0.
inline std::uint64_t leavesAfter(SearchContext& context, Move move, int depth) {
  Position& position = context.position;
  const int mover = position.activeColour;
  std::uint64_t leaves = 0;
  if (makeMoveInSearch(context, move) == 0 &&
      !isSquareAttacked(position, position.kingSquare[mover], 1 - mover, position.allPieces)) {
    leaves = depth <= 1 ? 1 : countLeaves(context, depth - 1);
  }
  unmakeMove(context);
  return leaves;
}

// Starts the node's picker the way the search does: evasions in check, else the
// normal list; no hash move and no killers.
void startNode(SearchContext& context, MoveList& list, bool& inCheck) {
  Position& position = context.position;
  PlyRecord& record = context.plyRecords[context.ply];
  record.killerMove[0] = record.killerMove[1] = NO_MOVE;
  record.inheritedKiller[0] = record.inheritedKiller[1] = NO_MOVE;
  inCheck = sideToMoveInCheck(position);
  startMoveList(list, position, record, NO_MOVE, perftHistory, inCheck ? STAGE_LIST_EVASIONS : STAGE_LIST_NORMAL,
                false);
  saveNodeState(context);
}

std::uint64_t countLeaves(SearchContext& context, int depth) {
  MoveList list;
  bool inCheck;
  startNode(context, list, inCheck);
  std::uint64_t leaves = 0;
  for (Move move = pickNextMove(list); move != NO_MOVE; move = pickNextMove(list)) {
    leaves += leavesAfter(context, move, depth);
  }
  // The evasion list never hands out the under-promotions it defers; they are legal
  // moves all the same.
  if (inCheck) {
    for (int i = 0; i < list.numberOfBadCaptures; ++i) leaves += leavesAfter(context, list.badCaptures[i], depth);
  }
  return leaves;
}

// Leaves depth >= 1 plies below: the legal moves of the last ply are only counted,
// and no illegal move is ever made.
std::uint64_t countLegalLeaves(SearchContext& context, int depth) {
  if (depth == 1) return static_cast<std::uint64_t>(countLegalMoves(context.position));
  Move moves[MAX_MOVES];
  const int count = generateLegalMoves(context.position, moves);
  saveNodeState(context);
  std::uint64_t leaves = 0;
  for (int i = 0; i < count; ++i) {
    makeMoveInSearch(context, moves[i]);
    leaves += countLegalLeaves(context, depth - 1);
    unmakeMove(context);
  }
  return leaves;
}

// Depth that keeps every ply inside the context's ply records.
int boundedDepth(const SearchContext& context, int depth) {
  const int deepest = MAX_PLY_RECORDS - 1 - context.ply;
  return depth < deepest ? depth : deepest;
}

}  // namespace

std::uint64_t perft(SearchContext& context, int depth) {
  depth = boundedDepth(context, depth);
  if (depth <= 0) return 1;
  return countLegalLeaves(context, depth);
}

std::uint64_t countLeavesWithPicker(SearchContext& context, int depth) {
  depth = boundedDepth(context, depth);
  if (depth <= 0) return 1;
  return countLeaves(context, depth);
}

void runPerftCommand(SearchContext& context, int depth) {
  depth = boundedDepth(context, depth);
  std::uint64_t total = 1;
  if (depth > 0) {
    total = 0;
    MoveList list;
    bool inCheck;
    startNode(context, list, inCheck);
    const auto report = [&](Move move) {
      const Position& position = context.position;
      const int mover = position.activeColour;
      const bool legal = makeMoveInSearch(context, move) == 0 &&
                         !isSquareAttacked(position, position.kingSquare[mover], 1 - mover, position.allPieces);
      const std::uint64_t leaves = legal ? (depth <= 1 ? 1 : countLegalLeaves(context, depth - 1)) : 0;
      unmakeMove(context);
      if (!legal) return;
      sendProtocolLine("%s: %llu", formatMove(move).c_str(), static_cast<unsigned long long>(leaves));
      total += leaves;
    };
    for (Move move = pickNextMove(list); move != NO_MOVE; move = pickNextMove(list)) report(move);
    if (inCheck) {
      for (int i = 0; i < list.numberOfBadCaptures; ++i) report(list.badCaptures[i]);
    }
  }
  sendProtocolLine("%s", "");
  sendProtocolLine("Nodes searched: %llu", static_cast<unsigned long long>(total));
}
