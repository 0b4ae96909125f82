// The transposition table: buckets of four 16-byte entries whose lock words reject
// entries torn by concurrent writers. Shared by all search threads without a lock.
#pragma once

#include <atomic>
#include <cstdint>

#include "board/types.h"
#include "search/score.h"

struct SearchContext;

constexpr std::uint8_t BOUND_UPPER = 0;
constexpr std::uint8_t BOUND_EXACT = 1;
constexpr std::uint8_t BOUND_LOWER = 2;

// Four 32-bit words: the two lock words (key halves XOR the data words), then
// dataLow (value 0-15, depth 16-23, moveDepth 24-31) and dataHigh (move 0-15,
// date 16-23, bound 24-31). Each word is read and written on its own.
struct HashEntry {
  std::atomic<std::uint32_t> lockLow;
  std::atomic<std::uint32_t> lockHigh;
  std::atomic<std::uint32_t> dataLow;
  std::atomic<std::uint32_t> dataHigh;
};

// One entry's fields, decoded.
struct HashEntryData {
  int value;
  int depth;
  int moveDepth;
  Move move;
  int date;
  int bound;
};

struct TranspositionTable {
  HashEntry* entries = nullptr;
  std::uint32_t entryCount = 0;
  // On a cache line of its own: every thread writes it, and the fields every probe
  // reads must not share its line.
  alignas(64) std::atomic<std::uint32_t> writeCount{0};
  alignas(64) std::uint64_t indexMask = 0;
  int indexBits = 0;
  alignas(64) std::atomic<std::uint8_t> date{0};
};

extern TranspositionTable sharedTable;
extern TranspositionTable spareTable;

// An empty entry's data words: the upper bound 30000, which cuts no search off, at
// depth and move depth -128, shallower than any stored result; no move, date 0.
// Its lock words are 0.
constexpr std::uint32_t EMPTY_DATA_LOW = 0x7530u | 0x80u << 16 | 0x80u << 24;
constexpr std::uint32_t EMPTY_DATA_HIGH = NO_MOVE;

// Releases the array and allocates 2^bits + 3 entries (bits clamped to 10..56),
// which clearTable must make before the table is used. Returns 0, or -1 when the
// memory cannot be had (the table then keeps no array).
int allocateTable(TranspositionTable& table, int indexBits);
// Returns the array to the system; the table keeps no entries.
void releaseTable(TranspositionTable& table);
// Makes every entry empty and the fill count and date 0; a table of 128 MB or more
// is cleared by several threads. Only while no search uses the table.
void clearTable(TranspositionTable& table);
// The largest power of two of entries that fits into the size; returns as allocateTable.
int resizeTranspositionTable(int megabytes);
void newSearchDate(TranspositionTable& table);

// The key's bucket: four entries from the index its low bits give (buckets overlap).
inline HashEntry* bucketOf(const TranspositionTable& table, std::uint64_t key) {
  return table.entries + (static_cast<std::uint32_t>(key) & static_cast<std::uint32_t>(table.indexMask));
}

// Starts loading the key's bucket into the cache, so that a probe soon after finds it
// there: a probe otherwise waits on main memory. A bucket spans two cache lines
// unless it starts on one.
inline void prefetchEntry(const TranspositionTable& table, std::uint64_t key) {
  const HashEntry* bucket = bucketOf(table, key);
  __builtin_prefetch(bucket);
  __builtin_prefetch(bucket + 3);
}

// The first entry of the key's bucket that matches the key, decoded; false if none.
bool probeTable(const TranspositionTable& table, std::uint64_t key, HashEntryData& data);
void storeEntry(TranspositionTable& table, std::uint64_t key, int value, int depth, Move move, int bound);
// Seeds the table with the context's principal variation along its line.
void storePrincipalVariation(SearchContext& context);

// Mate scores are stored counted from the node that stores them and read back
// counted from the root of the node that reads them.
inline int valueToTable(int value, int ply) {
  if (value >= MATE_THRESHOLD) return value + ply;
  if (value <= -MATE_THRESHOLD) return value - ply;
  return value;
}

inline int valueFromTable(int value, int ply) {
  if (value >= MATE_THRESHOLD) return value - ply;
  if (value <= -MATE_THRESHOLD) return value + ply;
  return value;
}

// The share of the table written in the present search, in permille: 0 to 1000.
double tableFillPermille(const TranspositionTable& table);

// Field access of an entry's data words.
inline HashEntryData decodeEntry(std::uint32_t dataLow, std::uint32_t dataHigh) {
  return {static_cast<std::int16_t>(dataLow & 0xFFFF),
          static_cast<std::int8_t>((dataLow >> 16) & 0xFF),
          static_cast<std::int8_t>(dataLow >> 24),
          dataHigh & 0xFFFF,
          static_cast<int>((dataHigh >> 16) & 0xFF),
          static_cast<int>(dataHigh >> 24)};
}
