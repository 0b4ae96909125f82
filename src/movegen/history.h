// The per-thread history tables (values, tries, successes of quiet moves) and the
// killer moves of the ply records: their index, reset and update rules.
#pragma once

#include <cstdint>

#include "board/types.h"

struct PlyRecord;

constexpr int HISTORY_SIZE = 49152;
// An entry above this halves the whole table, so every count fits 16 bits.
constexpr int HISTORY_LIMIT = 16384;

// Start of each piece code's block of 4096 entries: white king, queen, rook,
// bishop, knight, pawn, then the black pieces in the same order.
inline constexpr std::int32_t historyPieceOffset[16] = {
    0, 0, 0, 0, 0, 24576, 8192, 32768, 16384, 40960, 12288, 36864, 20480, 45056, 4096, 28672};

// Pieces other than king and pawns, capped at 7: the rows of the history tables.
inline int historyPieceRow(const Position& position, int colour) {
  const int pieces = position.numberOfPieces[colour] - position.numberOfPawns[colour] - 1;
  return pieces < 0 ? 0 : pieces > 7 ? 7 : pieces;
}

// The part of the index shared by every move of a position.
inline int historyPositionOffset(const Position& position) {
  return 512 * historyPieceRow(position, BLACK) + 64 * historyPieceRow(position, WHITE);
}

// History index of a move in the position before it is made (piece, both piece rows, target).
inline int historyIndex(const Position& position, Move move) {
  return historyPieceOffset[position.board[moveFrom(move)]] + historyPositionOffset(position) + moveTo(move);
}

// A killer word: the move's low 16 bits with the moving piece's code above them.
inline std::int32_t killerWord(const Position& position, Move move) {
  return static_cast<std::int32_t>(position.board[moveFrom(move)] << 16 | moveBits(move));
}

// Start of a search: historyValue all 0, historyTried and historySuccess all 1.
void resetHistoryTables(std::uint16_t* historyValue, std::uint16_t* historyTried, std::uint16_t* historySuccess);

// historyValue all 0 only (the mate search's reset).
void clearHistoryValues(std::uint16_t* historyValue);

// Adds to one historyValue entry, halving the table ((x + 1) / 2) when it then exceeds HISTORY_LIMIT.
void addHistoryValue(std::uint16_t* historyValue, int index, int amount);

// Makes the killer word killer 0 of the record (old killer 0 moves to 1) unless it already is.
void recordKiller(PlyRecord& plyRecord, std::int32_t killer);

// A node's cut-off by a quiet move: a try per quietIndices entry (the quiet moves
// searched, in order), halving both count tables whenever a try reaches
// HISTORY_LIMIT, then a success for the cutting move's index.
void countCutOff(std::uint16_t* historyTried, std::uint16_t* historySuccess, const std::int32_t* quietIndices,
                 int numberOfQuietMoves, int bestIndex);

// Whether historySuccess * 100 / historyTried of the index, the success rate, is below
// the threshold, decided without the division (the search asks this for many quiet
// moves).
bool historySuccessRateBelow(const std::uint16_t* historyTried, const std::uint16_t* historySuccess, int index,
                             int threshold);
