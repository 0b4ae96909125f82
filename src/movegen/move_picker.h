// The staged move picker: a node's moves one at a time, the hash move first, then
// stage by stage as its stage list says, so that quiet moves are only generated
// when the earlier stages gave no cut-off. Also the list of all legal moves.
#pragma once

#include <cstdint>

#include "board/types.h"
#include "movegen/move_list.h"

struct PlyRecord;

// Start indices of the stage lists in stageTable. Each list begins with LIST_MOVES
// and ends with END.
enum StageList : std::int32_t {
  // GOOD_CAPTURES, KILLERS, QUIET_MOVES, BAD_CAPTURES: main search, not in check.
  STAGE_LIST_NORMAL = 0,
  // EVASIONS: any node whose side to move is in check.
  STAGE_LIST_EVASIONS = 6,
  // GOOD_CAPTURES, QUIET_CHECKS: the first quiescence ply.
  STAGE_LIST_QUIESCENCE_CHECKS = 9,
  // QUIESCENCE_CAPTURES: deeper quiescence plies.
  STAGE_LIST_QUIESCENCE = 13,
  // GOOD_CAPTURES, KILLERS, CHECKS, PAWN_PUSHES_TO_SEVENTH, BAD_CAPTURES: futile nodes.
  STAGE_LIST_FUTILE = 16,
  // GOOD_CAPTURES, CHECKS: the attacking side's last ply in the mate search.
  STAGE_LIST_MATE = 23,
};
constexpr int STAGE_TABLE_SIZE = 27;

// The six stage lists one after another: stage codes (LIST_MOVES, END, ...).
extern const std::int32_t (&stageTable)[STAGE_TABLE_SIZE];

// Builds the stage table (start-up, after the position constants).
void initializeMovePicker();

// Starts a node's MoveList on the stage list beginning at stageList. With
// hashMoveFirst and a hash move, the hash move is handed out before any stage runs
// (never with the evasion list, whose generator puts it first itself). A null
// historyValue reads as all zero.
void startMoveList(MoveList& list, Position& position, PlyRecord& plyRecord, Move hashMove,
                   std::uint16_t* historyValue, int stageList, bool hashMoveFirst);

// pickNextMove beyond handing out a stage's moves in list order: the capture and
// check filters and the change of stage.
Move pickNextMoveFromStages(MoveList& list);

// The next move of the node with its ordering value, or NO_MOVE when the list is done.
// Captures that lose material by static exchange are deferred to BAD_CAPTURES (or
// dropped in lists without that stage); QUIET_CHECKS drops losing checks.
inline Move pickNextMove(MoveList& list) {
  if (list.nextMove < list.numberOfUnfilteredMoves) return list.moves[list.nextMove++];
  return pickNextMoveFromStages(list);
}

// The move the list holds next in its running stage, or NO_MOVE at a stage's end; a
// filtered stage may still defer or drop it. Reading it changes nothing.
inline Move peekNextMove(const MoveList& list) {
  return list.nextMove < list.numberOfMoves ? list.moves[list.nextMove] : NO_MOVE;
}

// Sorts moves by ordering value, highest first; equal values keep their order. An
// insertion sort: lists are short, and it allocates nothing.
void sortByValue(Move* moves, int count);

// The stage code now running.
inline std::int32_t currentStage(const MoveList& list) { return stageTable[list.stage]; }

// Every legal move of the position, sorted by ordering value (by historyValue for the
// quiet moves), highest first; clears the killers of the node's ply record. The list's
// stage is an END entry, so pickNextMove hands its moves out in order.
void getLegalMoves(Position& position, PlyRecord& plyRecord, std::uint16_t* historyValue, MoveList& list);
