// Everything one search thread owns: the position with its ply stack, the key
// history for repetitions, counters, stop flags, the best root move and the
// pointers to the thread's tables. A plain record, copied whole.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/relaxed_atomic.h"
#include "board/types.h"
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

// The two runs of Position fields that a move changes besides the board and the
// piece sets: from the side to move up to the piece sets, and from the king squares
// to the end. Saved once per node and copied back whole by the unmake.
inline constexpr std::size_t NODE_STATE_FIRST = offsetof(Position, activeColour);
inline constexpr std::size_t NODE_STATE_FIRST_SIZE = offsetof(Position, piecesOfType) - NODE_STATE_FIRST;
inline constexpr std::size_t NODE_STATE_SECOND = offsetof(Position, kingSquare);
inline constexpr std::size_t NODE_STATE_SECOND_SIZE = sizeof(Position) - NODE_STATE_SECOND;
// With the board and the piece sets they are the whole position.
static_assert(NODE_STATE_FIRST == sizeof(Position::board));
static_assert(NODE_STATE_SECOND == offsetof(Position, piecesOfType) + sizeof(Position::piecesOfType));

struct PlyRecord {
  std::int32_t killerMove[2];
  std::int32_t inheritedKiller[2];
  Move currentMove;
  std::uint8_t givesCheck;
  std::uint8_t quietMove;
  Piece capturedPiece;
  Piece restorePiece[2];
  Square enPassantSquare;
  Square restoreSquare[2];
  alignas(16) std::uint8_t nodeStateFirst[NODE_STATE_FIRST_SIZE];
  alignas(16) std::uint8_t nodeStateSecond[NODE_STATE_SECOND_SIZE];
  // A power-of-two size makes finding a ply's record one shift.
  std::uint8_t padding[96];
};
static_assert(sizeof(PlyRecord) == 256);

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
