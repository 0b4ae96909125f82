// The per-thread history tables (values, tries, successes of quiet moves) and the
// killer moves of the ply records: their index, reset and update rules.
#pragma once

#include <cstdint>

#include "board/types.h"

struct SearchContext;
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
void resetHistoryTables(SearchContext& context);

// historyValue all 0 only (the mate search's reset).
void clearHistoryValues(SearchContext& context);

// Adds to one historyValue entry, halving the table ((x + 1) / 2) when it then exceeds HISTORY_LIMIT.
void addHistoryValue(std::uint16_t* historyValue, int index, int amount);

// Makes the killer word killer 0 of the record (old killer 0 moves to 1) unless it already is.
void recordKiller(PlyRecord& plyRecord, std::int32_t killer);

// Node end, quiet best move, context at the node: value += depth, killer; on a fail-high a try per
// quietIndices entry (the quiet moves searched, in order) and a success for the best move.
void updateHistoryAndKillers(SearchContext& context, Move bestMove, int depth, bool failedHigh,
                             const std::int32_t* quietIndices, int numberOfQuietMoves);

// historySuccess * 100 / historyTried of a history index (late-move pruning).
int historySuccessRate(const SearchContext& context, int index);

// Whether historySuccessRate of the index is below the threshold, decided without
// the division (the search asks this for many quiet moves).
bool historySuccessRateBelow(const SearchContext& context, int index, int threshold);
