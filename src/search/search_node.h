// What every search node does on entry (count itself, check the clock now and then,
// notice stop requests), and the make of the search's node loops.
#pragma once

#include "board/make_move.h"
#include "eval/king_safety.h"
#include "eval/pawn_structure.h"
#include "search/search_context.h"
#include "search/transposition_table.h"

// Enforces the node limit over all threads and the hard time limit (every 1024
// nodes while either is set), and every 65536 nodes of a thread also notes the
// time for the reports and sends a progress report now and then.
void periodicCheck(SearchContext& context);

// Whether a stop is pending and the node must return 0, in any iteration: a first
// iteration can take minutes in a wild position, and "stop", the clock and the
// node limit must end it. The root falls back to its first move when no move has
// a result yet.
inline bool stopPending(const SearchContext& context) { return context.state != SEARCH_RUNNING; }

// Node entry: counts the node and updates the stop state; true when the node must
// return 0 at once.
inline bool enterNode(SearchContext& context) {
  const std::uint64_t nodes = context.nodes + 1;
  context.nodes = nodes;
  if ((nodes & 0xFFFF) == 0 || ((nodes & 1023) == 0 && (context.nodeLimit != 0 || context.maximumTime != 0))) {
    periodicCheck(context);
  }
  if (context.nodeLimit != 0 && nodes >= context.nodeLimit) context.state = SEARCH_STOP;
  if (context.stopWhenMoveFound) context.state = SEARCH_STOP;
  return stopPending(context);
}

// Whether the current position repeats one 4, 6, 8, ... plies back, as far as the
// half-move clock and the key history reach.
inline bool isRepetition(const SearchContext& context, int ply) {
  const std::uint64_t key = context.position.hashKey;
  const int lowest = ply + 100 - context.position.halfMoveClock;
  for (int slot = ply + 96; slot >= lowest && slot >= 0; slot -= 2) {
    if (context.keyHistory[slot] == key) return true;
  }
  return false;
}

// The node's variation becomes the move followed by the child's variation.
inline void extendVariation(PrincipalVariation& pv, Move move, const PrincipalVariation& child) {
  pv.moves[0] = static_cast<std::uint16_t>(move & 0xFFFF);
  const int length = child.length < MAX_PLY_RECORDS - 1 ? child.length : MAX_PLY_RECORDS - 1;
  for (int i = 0; i < length; ++i) pv.moves[i + 1] = child.moves[i];
  pv.length = length + 1;
}

// The node's inherited killers: the killer pair of the node two plies up.
inline void inheritKillers(SearchContext& context, int ply) {
  PlyRecord& record = context.plyRecords[ply];
  if (ply >= 2) {
    record.inheritedKiller[0] = context.plyRecords[ply - 2].killerMove[0];
    record.inheritedKiller[1] = context.plyRecords[ply - 2].killerMove[1];
  } else {
    record.inheritedKiller[0] = record.inheritedKiller[1] = NO_MOVE;
  }
}

// Starts loading the entries of the evaluation's tables that the position just reached
// from the record's node reads and that the move changed: the pawn hash entry when
// pawns changed, the kings' shelter entries when pawns, a king or the castling rights
// did (otherwise they are the parent's, already in the cache).
inline void prefetchEvaluationEntries(const SearchContext& context, const PlyRecord& record) {
  const Position& position = context.position;
  const int mover = record.activeColour;
  const bool pawnsChanged = position.pawnHashKey != record.pawnHashKey;
  const bool shelterChanged =
      position.kingSquare[mover] != record.kingSquare[mover] || position.castlingRights != record.castlingRights;
  if (pawnsChanged && context.pawnHashTable != nullptr) {
    prefetchPawnHashEntry(context.pawnHashTable, position.pawnHashKey);
  }
  if ((pawnsChanged || shelterChanged) && context.evaluationCache != nullptr) {
    for (int colour = WHITE; colour <= BLACK; ++colour) {
      if (kingSafetyActive(position, colour)) {
        prefetchShelterCacheEntry(context.evaluationCache, shelterCacheKey(position, colour));
      }
    }
  }
}

// makeMoveInSearch's childProbesTable for a child that probes the transposition table
// first, and for one that never does (a quiescence node).
inline constexpr bool CHILD_PROBES_TABLE = true;
inline constexpr bool CHILD_SKIPS_TABLE = false;

// The make of the search's node loops, after the node's saveNodeState. When the child
// probes the transposition table, its bucket starts loading before the move is made;
// the evaluation's entries the move changed start loading after it.
inline int makeMoveInSearch(SearchContext& context, Move move, bool childProbesTable) {
  Position& position = context.position;
  const int ply = context.ply;
  PlyRecord& record = context.plyRecords[ply];
  const std::uint64_t childKey = keyAfterMove(position, move);
  if (childProbesTable && context.transpositionTable->entries != nullptr) {
    prefetchEntry(*context.transpositionTable, childKey);
  }
  context.keyHistory[ply + 100] = position.hashKey;
  context.ply = ply + 1;
  const int result = makeMove(position, record, move, childKey);
  prefetchEvaluationEntries(context, record);
  return result;
}
