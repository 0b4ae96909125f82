// The engine's tablebase module: registering tables from a directory list,
// the kit's cache, and the probe that turns a position into a search score.
#pragma once

#include <atomic>
#include <cstddef>

#include "base/relaxed_atomic.h"
#include "board/types.h"

// probeTablebase's answer when there is no result (never a score).
inline constexpr int TB_NO_RESULT = 0x8000;

// Set by the last initialisation that registered at least one table; the
// search probes only while it is set.
extern RelaxedAtomic<bool> tablebasesAvailable;

// The cache block handed to the kit, owned by this module.
struct TablebaseCache {
  void* block;  // nullptr: none
  std::size_t size;
};
extern TablebaseCache tablebaseCache;

// 0 = free. Serialises the kit calls of a probe across threads.
extern std::atomic<int> tablebaseLock;

// The kit's arguments for one position: piece counters (white pawns, knights,
// bishops, rooks, queens, then black's; kings are not counted), a square list
// per colour with three slots per kind in the same order and the king last
// (lowest square first; unused slots 0), and the en-passant square, 127 unless
// a pawn of the side to move can capture there.
struct TablebaseProbeArguments {
  int counters[10];
  int whiteSquares[16];
  int blackSquares[16];
  int enPassantSquare;
};
void buildProbeArguments(const Position& position, TablebaseProbeArguments& arguments);

// Registers the tables of the directories in the list (separated by "," or ";")
// and gives the kit a fresh 4 MB cache. Returns 0, or -1 when no table was found
// (probing is then switched off) or the cache could not be set. A list without a
// directory switches probing off and returns 0.
int initialiseTablebases(const char* directoryList);

// Replaces the kit's cache by one of megabytes MB. Returns 0, -1 when the block
// cannot be allocated (nor can one larger than the machine's memory), -2 when
// the kit refuses it (0 MB and negative sizes are an empty block, which the kit
// always refuses).
int setTablebaseCacheSize(int megabytes);

// The score of the position for its side to move, counted from this position
// (a win in n moves is 30001 - 2n, a loss in n moves 2n - 30000, a draw 0), or
// TB_NO_RESULT.
int probeTablebase(const Position& position);
