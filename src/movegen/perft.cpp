#include "movegen/perft.h"

#include "base/output.h"
#include "board/legality.h"
#include "board/make_move.h"
#include "board/move_text.h"
#include "board/ply_record.h"
#include "movegen/history.h"
#include "movegen/legal_moves.h"
#include "movegen/move_list.h"
#include "movegen/move_picker.h"

namespace {

// Perft keeps no history: every quiet move reads 0.
std::uint16_t perftHistory[HISTORY_SIZE];

// A walk of the tree: the position and the records of the plies above it.
struct PerftWalk {
  Position& position;
  PlyRecord records[MAX_PLY_RECORDS];
};

std::uint64_t countLeaves(PerftWalk& walk, int ply, int depth);
std::uint64_t countLegalLeaves(PerftWalk& walk, int ply, int depth);

// Whether the move, made as the search makes it, leaves the mover's king safe.
inline bool makeAndTest(PerftWalk& walk, int ply, Move move) {
  Position& position = walk.position;
  const int mover = position.activeColour;
  return makeMove(position, walk.records[ply], move, keyAfterMove(position, move)) == 0 &&
         !isSquareAttacked(position, position.kingSquare[mover], 1 - mover, position.allPieces);
}

// Makes the move the way the search does; the leaves below it when it is legal, else 0.
inline std::uint64_t leavesAfter(PerftWalk& walk, int ply, Move move, int depth) {
  std::uint64_t leaves = 0;
  if (makeAndTest(walk, ply, move)) leaves = depth <= 1 ? 1 : countLeaves(walk, ply + 1, depth - 1);
  unmakeMove(walk.position, walk.records[ply]);
  return leaves;
}

// Starts the node's picker the way the search does: evasions in check, else the
// normal list; no hash move and no killers.
void startNode(PerftWalk& walk, int ply, MoveList& list, bool& inCheck) {
  Position& position = walk.position;
  PlyRecord& record = walk.records[ply];
  record.killerMove[0] = record.killerMove[1] = NO_MOVE;
  record.inheritedKiller[0] = record.inheritedKiller[1] = NO_MOVE;
  inCheck = sideToMoveInCheck(position);
  startMoveList(list, position, record, NO_MOVE, perftHistory, inCheck ? STAGE_LIST_EVASIONS : STAGE_LIST_NORMAL,
                false);
  saveNodeState(position, record);
}

std::uint64_t countLeaves(PerftWalk& walk, int ply, int depth) {
  MoveList list;
  bool inCheck;
  startNode(walk, ply, list, inCheck);
  std::uint64_t leaves = 0;
  for (Move move = pickNextMove(list); move != NO_MOVE; move = pickNextMove(list)) {
    leaves += leavesAfter(walk, ply, move, depth);
  }
  // The evasion list never hands out the under-promotions it defers; they are legal
  // moves all the same.
  if (inCheck) {
    for (int i = 0; i < list.numberOfBadCaptures; ++i) leaves += leavesAfter(walk, ply, list.badCaptures[i], depth);
  }
  return leaves;
}

// Leaves depth >= 1 plies below: the legal moves of the last ply are only counted,
// and no illegal move is ever made.
std::uint64_t countLegalLeaves(PerftWalk& walk, int ply, int depth) {
  Position& position = walk.position;
  if (depth == 1) return static_cast<std::uint64_t>(countLegalMoves(position));
  Move moves[MAX_MOVES];
  const int count = generateLegalMoves(position, moves);
  PlyRecord& record = walk.records[ply];
  saveNodeState(position, record);
  std::uint64_t leaves = 0;
  for (int i = 0; i < count; ++i) {
    makeMove(position, record, moves[i], keyAfterMove(position, moves[i]));
    leaves += countLegalLeaves(walk, ply + 1, depth - 1);
    unmakeMove(position, record);
  }
  return leaves;
}

// Depth that keeps every ply inside the walk's records.
int boundedDepth(int depth) { return depth < MAX_PLY_RECORDS - 1 ? depth : MAX_PLY_RECORDS - 1; }

}  // namespace

std::uint64_t perft(Position& position, int depth) {
  depth = boundedDepth(depth);
  if (depth <= 0) return 1;
  PerftWalk walk{position, {}};
  return countLegalLeaves(walk, 0, depth);
}

std::uint64_t countLeavesWithPicker(Position& position, int depth) {
  depth = boundedDepth(depth);
  if (depth <= 0) return 1;
  PerftWalk walk{position, {}};
  return countLeaves(walk, 0, depth);
}

void runPerftCommand(Position& position, int depth) {
  depth = boundedDepth(depth);
  std::uint64_t total = 1;
  if (depth > 0) {
    total = 0;
    PerftWalk walk{position, {}};
    MoveList list;
    bool inCheck;
    startNode(walk, 0, list, inCheck);
    const auto report = [&](Move move) {
      const bool legal = makeAndTest(walk, 0, move);
      const std::uint64_t leaves = legal ? (depth <= 1 ? 1 : countLegalLeaves(walk, 1, depth - 1)) : 0;
      unmakeMove(position, walk.records[0]);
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
