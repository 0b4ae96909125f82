// The record of one node on the ply stack: what the make needs to take its move
// back, and the search's own data of the node (killers, check flag).
#pragma once

#include <cstddef>
#include <cstdint>

#include "board/types.h"

// Ply records per search context (plies 0..65), and so the longest variation.
constexpr int MAX_PLY_RECORDS = 66;

struct PlyRecord {
  std::int32_t killerMove[2];
  std::int32_t inheritedKiller[2];
  Move currentMove;
  std::uint8_t givesCheck;
  std::uint8_t quietMove;
  Piece capturedPiece;
  Piece restorePiece[2];
  Square restoreSquare[2];

  // The position before the node's moves, but for the board, the piece sets and the
  // castling setup: the two runs of Position fields that a move changes besides the
  // board and the piece sets, laid out as in the Position, so that the node's save
  // copies each run in as one block and the unmake copies it back. From the side to
  // move up to the piece sets:
  alignas(16) std::int32_t activeColour;
  std::uint8_t castlingRights;
  Square enPassantSquare;
  std::int32_t moveNumber;
  std::int32_t halfMoveClock;
  Bitboard allPieces;
  Bitboard piecesOfColour[2];
  // and from the king squares to the end.
  std::int32_t kingSquare[2];
  std::int32_t numberOfPieces[2];
  std::int32_t numberOfPawns[2];
  std::uint32_t materialSignature;
  std::int32_t openingValue[2];
  std::int32_t endgameValue[2];
  std::uint64_t hashKey;
  std::uint64_t pawnHashKey;

#ifndef NDEBUG
  // Debug builds: a move made from this record and not yet taken back, and the key of
  // the position it led to, which the unmake must find.
  std::uint64_t keyAfterOutstandingMove;
  std::uint8_t moveOutstanding;
  std::uint8_t padding[87];
#else
  // A power-of-two size makes finding a ply's record one shift.
  std::uint8_t padding[96];
#endif
};
static_assert(sizeof(PlyRecord) == 256);

// The two runs: where each starts in the Position and in the record, and its length.
inline constexpr std::size_t NODE_STATE_FIRST = offsetof(Position, activeColour);
inline constexpr std::size_t NODE_STATE_FIRST_IN_RECORD = offsetof(PlyRecord, activeColour);
inline constexpr std::size_t NODE_STATE_FIRST_SIZE = offsetof(Position, piecesOfType) - NODE_STATE_FIRST;
inline constexpr std::size_t NODE_STATE_SECOND = offsetof(Position, kingSquare);
inline constexpr std::size_t NODE_STATE_SECOND_IN_RECORD = offsetof(PlyRecord, kingSquare);
inline constexpr std::size_t NODE_STATE_SECOND_SIZE = offsetof(Position, castling) - NODE_STATE_SECOND;

// With the board, the piece sets and the castling setup, which no move changes, the
// runs are the whole position.
static_assert(NODE_STATE_FIRST == sizeof(Position::board));
static_assert(NODE_STATE_SECOND == offsetof(Position, piecesOfType) + sizeof(Position::piecesOfType));
static_assert(offsetof(Position, castling) == offsetof(Position, pawnHashKey) + sizeof(Position::pawnHashKey));
static_assert(offsetof(Position, castling) + sizeof(Position::castling) == sizeof(Position));
static_assert(NODE_STATE_FIRST_IN_RECORD + NODE_STATE_FIRST_SIZE == NODE_STATE_SECOND_IN_RECORD);

// Every field of a run stands where it stands in the Position.
#define VORANTIS_SAME_PLACE(run, field)                                                   \
  static_assert(offsetof(PlyRecord, field) - NODE_STATE_##run##_IN_RECORD ==            \
                    offsetof(Position, field) - NODE_STATE_##run &&                       \
                sizeof(PlyRecord::field) == sizeof(Position::field))
VORANTIS_SAME_PLACE(FIRST, activeColour);
VORANTIS_SAME_PLACE(FIRST, castlingRights);
VORANTIS_SAME_PLACE(FIRST, enPassantSquare);
VORANTIS_SAME_PLACE(FIRST, moveNumber);
VORANTIS_SAME_PLACE(FIRST, halfMoveClock);
VORANTIS_SAME_PLACE(FIRST, allPieces);
VORANTIS_SAME_PLACE(FIRST, piecesOfColour);
VORANTIS_SAME_PLACE(SECOND, kingSquare);
VORANTIS_SAME_PLACE(SECOND, numberOfPieces);
VORANTIS_SAME_PLACE(SECOND, numberOfPawns);
VORANTIS_SAME_PLACE(SECOND, materialSignature);
VORANTIS_SAME_PLACE(SECOND, openingValue);
VORANTIS_SAME_PLACE(SECOND, endgameValue);
VORANTIS_SAME_PLACE(SECOND, hashKey);
VORANTIS_SAME_PLACE(SECOND, pawnHashKey);
#undef VORANTIS_SAME_PLACE
static_assert(offsetof(PlyRecord, pawnHashKey) + sizeof(PlyRecord::pawnHashKey) ==
              NODE_STATE_SECOND_IN_RECORD + NODE_STATE_SECOND_SIZE);
