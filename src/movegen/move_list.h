// The staged move picker's state for one node: the moves of the current stage,
// the deferred bad captures, the killer bookkeeping and the piece target sets.
#pragma once

#include <cstdint>

#include "board/types.h"

struct PlyRecord;

constexpr int MAX_MOVES = 250;

// Stage codes.
enum Stage : std::int32_t {
  LIST_MOVES = 0,
  END = 1,
  GOOD_CAPTURES = 2,
  QUIESCENCE_CAPTURES = 3,
  KILLERS = 4,
  QUIET_MOVES = 5,
  BAD_CAPTURES = 6,
  EVASIONS = 7,
  CHECKS = 8,
  QUIET_CHECKS = 9,
  PAWN_PUSHES_TO_SEVENTH = 10,
};

struct PieceTargets {
  Square square;
  Bitboard targets;
};

struct MoveList {
  Position* position;
  PlyRecord* plyRecord;
  Move hashMove;
  Move moves[MAX_MOVES];
  Move badCaptures[MAX_MOVES];
  std::uint8_t killerTaken[4];
  PieceTargets pieceTargets[16];
  std::int32_t numberOfMoves;
  std::int32_t numberOfBadCaptures;
  std::int32_t nextMove;
  // The moves below this index are handed out as they stand, without a filter: the
  // count of a stage without one, 0 in the filtered stages.
  std::int32_t numberOfUnfilteredMoves;
  std::int32_t stage;
  std::int32_t numberOfPieceTargets;
  std::uint16_t* historyValue;
};
