// Everything one search thread owns: the position with its ply stack, the key
// history for repetitions, counters, stop flags, the best root move and the
// pointers to the thread's tables. A plain record, copied whole.
#pragma once

#include <cstdint>

#include "base/relaxed_atomic.h"
#include "board/make_move.h"
#include "board/ply_record.h"
#include "board/types.h"
#include "movegen/move_list.h"
#include "movegen/move_picker.h"
#include "search/multi_pv.h"
#include "search/principal_variation.h"
#include "search/score.h"

struct TranspositionTable;
struct PawnHashEntry;
struct EvaluationCache;
struct SearchContext;

// Context states.
constexpr std::int32_t SEARCH_RUNNING = 0;
constexpr std::int32_t SEARCH_STOP = 1;
constexpr std::int32_t SEARCH_IDLE = 3;

// Reporting callback kinds.
constexpr int REPORT_SEARCH_FINISHED = 1;
constexpr int REPORT_NEW_BEST_MOVE = 3;
constexpr int REPORT_CURRENT_MOVE = 4;
constexpr int REPORT_PROGRESS = 5;
constexpr int REPORT_MULTI_PV_LINES = 6;  // an iteration found its lines (MultiPV)

using ReportingCallback = void (*)(int kind, SearchContext* context);

struct SearchContext {
  std::int32_t ply;
  std::int32_t iteration;
  std::int32_t selectiveDepth;
  std::int32_t numberOfRootMoves;
  std::int32_t rootMoveNumber;
  Move currentRootMove;
  Move bestMove;
  Position position;
  Position rootPosition;
  PlyRecord plyRecords[MAX_PLY_RECORDS];
  PrincipalVariation principalVariation;
  std::int32_t bestScore;
  TranspositionTable* transpositionTable;
  PawnHashEntry* pawnHashTable;
  EvaluationCache* evaluationCache;
  std::uint64_t keyHistory[166];
  RelaxedAtomic<std::uint64_t> nodes;  // read by other threads for the node total
  std::uint16_t* historyValue;
  std::uint16_t* historyTried;
  std::uint16_t* historySuccess;
  std::int32_t startTime;
  std::int32_t targetTime;
  std::int32_t maximumTime;
  std::int32_t finishTime;
  std::int32_t currentTime;
  std::int32_t startClock, finishClock;
  RelaxedAtomic<std::uint32_t> tablebaseHits;  // read by other threads for the total
  ReportingCallback callback;
  RelaxedAtomic<std::int32_t> state;  // the thread slot's state, polled by the starter
  std::int32_t drawScore[2];
  std::uint8_t easyMove;
  std::uint8_t bestMoveChanged;
  RelaxedAtomic<std::uint8_t> stopWhenMoveFound;  // written by the command loop: stop at the next node
  RelaxedAtomic<std::uint8_t> noTimeStop;         // written by the command loop
  RelaxedAtomic<std::uint8_t> timeUpWhilePondering;  // read by the command loop at "ponderhit"
  RelaxedAtomic<std::uint8_t> rootUnresolved;        // likewise
  std::int32_t previousScore;
  std::int32_t referenceScore;
  std::int32_t infoCount;
  std::int32_t threadIndex;
  // Limits a UCI user sets with "go depth" and "go nodes"; 0 means none.
  std::int32_t depthLimit;
  std::uint64_t nodeLimit;
  // The root moves "go searchmoves" allows; none listed means all.
  std::int32_t numberOfAllowedRootMoves;
  std::uint16_t allowedRootMoves[256];
  // A root in the Syzygy tables: the root list holds only the moves that keep
  // the tables' result, and this is the score reported (unless a mate is found).
  std::uint8_t rootInTablebases;
  std::int32_t rootTablebaseScore;
  // "MultiPV": how many best root moves each iteration finds (1 or less: one),
  // and the lines found (those of the last complete iteration, or after a stop
  // the stopped iteration's complete lines first).
  std::int32_t multiPv;
  MultiPvLines multiPvLines;
  TablebaseRootRanks tablebaseRootRanks;
  // "UCI_LimitStrength": the level played at (0: full strength) and the seed of
  // the level's choice among the lines found.
  std::int32_t limitedElo;
  std::uint64_t strengthSeed;
};


// Prepares a context for searching the position already in context.position:
// rebuilds the derived fields, zeroes the counters and the key history, points it
// at the spare table.
void initializeContext(SearchContext& context);

// Puts the position of a FEN text into a context as a search root; for Chess960,
// with the FEN's castling field read in both Chess960 forms.
void setUpFromFen(SearchContext& context, const char* text, bool chess960 = false);

// Moves made on a context: the board's make and unmake on its position and the record
// of its ply, which they move up and down; the make also notes the key of the position
// it leaves in the key history, for the repetition test.

// The node-entry save that makeMoveInSearch relies on: the undo fields that all moves
// from the context's ply share.
inline void saveNodeState(SearchContext& context) { saveNodeState(context.position, context.plyRecords[context.ply]); }

// Makes the move from the context's ply, saving the node state itself: for moves made
// outside the search's node loops. Returns what the board's make returns (1 for a
// castling from or through an attacked square).
inline int makeMove(SearchContext& context, Move move) {
  Position& position = context.position;
  const int ply = context.ply;
  PlyRecord& record = context.plyRecords[ply];
  saveNodeState(position, record);
  context.keyHistory[ply + 100] = position.hashKey;
  context.ply = ply + 1;
  return makeMove(position, record, move, keyAfterMove(position, move));
}

// Takes back the last move made in the context.
inline void unmakeMove(SearchContext& context) {
  const int ply = context.ply - 1;
  context.ply = ply;
  unmakeMove(context.position, context.plyRecords[ply]);
}

// Every legal move of the context's position, as getLegalMoves gives them for the
// position, the record of the context's ply and its history values.
inline void getLegalMoves(SearchContext& context, MoveList& list) {
  getLegalMoves(context.position, context.plyRecords[context.ply], context.historyValue, list);
}
