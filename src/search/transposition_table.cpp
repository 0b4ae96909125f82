#include "search/transposition_table.h"

#include <algorithm>
#include <new>
#include <system_error>
#include <thread>
#include <type_traits>
#include <vector>

#include "base/huge_pages.h"
#include "board/legality.h"
#include "board/make_move.h"
#include "search/search_context.h"

TranspositionTable sharedTable;
TranspositionTable spareTable;

namespace {

constexpr auto RELAXED = std::memory_order_relaxed;

// A plain read-modify-write: concurrent stores may lose a count, which only makes
// the fill figure approximate, and no locked instruction is paid on every store.
inline void countWrite(TranspositionTable& table) {
  table.writeCount.store(table.writeCount.load(RELAXED) + 1, RELAXED);
}

std::uint32_t packDataLow(int value, int depth, int moveDepth) {
  return static_cast<std::uint16_t>(value) | static_cast<std::uint32_t>(static_cast<std::uint8_t>(depth)) << 16 |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(moveDepth)) << 24;
}

std::uint32_t packDataHigh(Move move, int date, int bound) {
  return (move & 0xFFFF) | static_cast<std::uint32_t>(date & 0xFF) << 16 | static_cast<std::uint32_t>(bound) << 24;
}

void writeSlot(HashEntry& entry, std::uint64_t key, std::uint32_t dataLow, std::uint32_t dataHigh) {
  entry.lockLow.store(static_cast<std::uint32_t>(key) ^ dataLow, RELAXED);
  entry.lockHigh.store(static_cast<std::uint32_t>(key >> 32) ^ dataHigh, RELAXED);
  entry.dataLow.store(dataLow, RELAXED);
  entry.dataHigh.store(dataHigh, RELAXED);
}

// Writes a slot seen empty or from an earlier search. The last word, which carries
// the date, is exchanged against the value it was seen with, so that of several
// threads making the same slot current only the first counts it; only these writes
// pay for the exchange.
void writeNewSlot(TranspositionTable& table, HashEntry& entry, std::uint64_t key, std::uint32_t dataLow,
                  std::uint32_t dataHigh, std::uint32_t seenDataHigh) {
  entry.lockLow.store(static_cast<std::uint32_t>(key) ^ dataLow, RELAXED);
  entry.lockHigh.store(static_cast<std::uint32_t>(key >> 32) ^ dataHigh, RELAXED);
  entry.dataLow.store(dataLow, RELAXED);
  if (entry.dataHigh.compare_exchange_strong(seenDataHigh, dataHigh, RELAXED)) {
    countWrite(table);
  } else {
    entry.dataHigh.store(dataHigh, RELAXED);  // another thread came first and counted it
  }
}

// The entries are made by the clear that follows every allocation: writing them
// here too would touch every page twice.
HashEntry* allocateEntries(std::size_t count) {
  return static_cast<HashEntry*>(allocateHugePages(count * sizeof(HashEntry)));
}

// Makes the empty entries of [first, last). No search runs while the table is
// cleared, so each entry is made anew: one wide store instead of four atomic ones.
void clearEntries(HashEntry* first, HashEntry* last) {
  for (HashEntry* entry = first; entry != last; ++entry) {
    new (entry) HashEntry{{0}, {0}, {EMPTY_DATA_LOW}, {EMPTY_DATA_HIGH}};
  }
}

// A large table is cleared by several threads: a fresh table's first touch of each
// page costs far more than the stores, and a GUI waits for the answer to "isready".
constexpr std::uint32_t ENTRIES_PER_CLEARING_THREAD = std::uint32_t{1} << 22;  // 64 MB
constexpr unsigned MOST_CLEARING_THREADS = 16;

}  // namespace

static_assert(std::is_trivially_destructible_v<HashEntry>);

void releaseTable(TranspositionTable& table) {
  freeHugePages(table.entries);
  table.entries = nullptr;
  table.entryCount = 0;
}

int allocateTable(TranspositionTable& table, int indexBits) {
  releaseTable(table);
  if (indexBits < 10) indexBits = 10;
  if (indexBits > 56) indexBits = 56;
  // An entry count must fit its 32-bit field.
  if (indexBits > 31) return -1;
  const std::uint64_t count = (std::uint64_t{1} << indexBits) + 3;
  table.entries = allocateEntries(count);
  if (table.entries == nullptr) return -1;
  table.indexBits = indexBits;
  table.entryCount = static_cast<std::uint32_t>(count);
  table.indexMask = (std::uint64_t{1} << indexBits) - 1;
  return 0;
}

void clearTable(TranspositionTable& table) {
  const std::uint32_t count = table.entryCount;
  const unsigned wanted = std::min({count / ENTRIES_PER_CLEARING_THREAD, std::thread::hardware_concurrency(),
                                    MOST_CLEARING_THREADS});
  std::vector<std::thread> helpers;
  const std::uint32_t share = wanted > 1 ? count / wanted : count;
  for (unsigned i = 1; i < wanted; ++i) {
    HashEntry* first = table.entries + static_cast<std::size_t>(i) * share;
    HashEntry* last = i + 1 == wanted ? table.entries + count : first + share;
    try {
      helpers.emplace_back(clearEntries, first, last);
    } catch (const std::system_error&) {
      clearEntries(first, last);  // no thread to be had: this one does the share
    }
  }
  clearEntries(table.entries, table.entries + share);
  for (std::thread& helper : helpers) helper.join();
  table.writeCount.store(0, RELAXED);
  table.date.store(0, RELAXED);
}

int resizeTranspositionTable(int megabytes) {
  // floor(log2(megabytes)) + 16 index bits: 2^bits entries of 16 bytes fit into the size.
  int bits = 16;
  for (std::uint32_t size = static_cast<std::uint32_t>(megabytes); size > 1; size >>= 1) ++bits;
  const int result = allocateTable(sharedTable, bits);
  if (result != 0) allocateTable(sharedTable, 18);  // keep a usable table
  clearTable(sharedTable);
  return result;
}

void newSearchDate(TranspositionTable& table) {
  table.date.store(static_cast<std::uint8_t>((table.date.load(RELAXED) + 1) % 16), RELAXED);
}

namespace {

// Whether the slot, whose data words were read as given, holds the key: its lock
// words are the key's halves XOR those data words, so a slot torn by two writers
// matches no key.
inline bool slotHoldsKey(const HashEntry& entry, std::uint64_t key, std::uint32_t dataLow, std::uint32_t dataHigh) {
  return (entry.lockLow.load(RELAXED) ^ dataLow) == static_cast<std::uint32_t>(key) &&
         (entry.lockHigh.load(RELAXED) ^ dataHigh) == static_cast<std::uint32_t>(key >> 32);
}

// Which slot a new key takes from a bucket holding entries of earlier searches: the
// oldest, and of those the shallowest. Age counts the searches since the entry's,
// modulo the sixteen dates; depth is read unsigned, so a negative depth ranks as
// deep as can be.
inline int replacementRank(std::uint32_t dataLow, std::uint32_t dataHigh, int tableDate) {
  const HashEntryData entry = decodeEntry(dataLow, dataHigh);
  return ((tableDate - entry.date) & 15) * 256 - static_cast<std::uint8_t>(entry.depth);
}

}  // namespace

bool probeTable(const TranspositionTable& table, std::uint64_t key, HashEntryData& data) {
  const HashEntry* bucket = bucketOf(table, key);
  for (int slot = 0; slot < 4; ++slot) {
    const std::uint32_t dataLow = bucket[slot].dataLow.load(RELAXED);
    const std::uint32_t dataHigh = bucket[slot].dataHigh.load(RELAXED);
    if (slotHoldsKey(bucket[slot], key, dataLow, dataHigh)) {
      data = decodeEntry(dataLow, dataHigh);
      return true;
    }
  }
  return false;
}

namespace {

// A store into the slot that already holds the key: a shallower result keeps the
// deeper one's value, unless it raises a lower bound, and no move keeps the old move.
void updateSlot(TranspositionTable& table, HashEntry& entry, std::uint64_t key, std::uint32_t dataLow,
                std::uint32_t dataHigh, int value, int depth, Move move, int bound, int tableDate) {
  const HashEntryData old = decodeEntry(dataLow, dataHigh);
  const bool raiseLowerBound =
      static_cast<std::int16_t>(value) > old.value && bound == BOUND_LOWER && old.bound == BOUND_LOWER;
  int newValue = value, newDepth = depth, newBound = bound;
  // The stored depth is compared unsigned, as the replacement ranks it.
  if (depth < static_cast<std::uint8_t>(old.depth) && !raiseLowerBound) {
    newValue = old.value;
    newDepth = old.depth;
    newBound = old.bound;
  }
  Move newMove = move;
  int newMoveDepth = depth;
  if (move == NO_MOVE || (newDepth < old.moveDepth && !raiseLowerBound)) {
    newMove = old.move;
    newMoveDepth = old.moveDepth;
  }
  const std::uint32_t newDataLow = packDataLow(newValue, newDepth, newMoveDepth);
  const std::uint32_t newDataHigh = packDataHigh(newMove, tableDate, newBound);
  if (old.date != tableDate) {
    writeNewSlot(table, entry, key, newDataLow, newDataHigh, dataHigh);
  } else {
    writeSlot(entry, key, newDataLow, newDataHigh);
  }
}

}  // namespace

void storeEntry(TranspositionTable& table, std::uint64_t key, int value, int depth, Move move, int bound) {
  HashEntry* bucket = bucketOf(table, key);
  const int tableDate = table.date.load(RELAXED);
  move &= 0xFFFF;

  // The key's own slot first, tested as a probe tests it.
  for (int slot = 0; slot < 4; ++slot) {
    HashEntry& entry = bucket[slot];
    const std::uint32_t dataLow = entry.dataLow.load(RELAXED);
    const std::uint32_t dataHigh = entry.dataHigh.load(RELAXED);
    if (slotHoldsKey(entry, key, dataLow, dataHigh)) {
      updateSlot(table, entry, key, dataLow, dataHigh, value, depth, move, bound, tableDate);
      return;
    }
  }

  // Otherwise the first slot of the oldest date, shallowest within it; slot 0 when
  // every slot is of this search, which is tested first as it is the common case.
  std::uint32_t otherDates = 0;
  for (int slot = 0; slot < 4; ++slot) {
    otherDates |= static_cast<std::uint32_t>(decodeEntry(0, bucket[slot].dataHigh.load(RELAXED)).date ^ tableDate);
  }
  int victim = 0;
  if (otherDates != 0) {
    // Each rank carries its reversed slot number in the low bits, so one maximum
    // picks the first of equal ranks; a slot ranked 0 or below is never taken.
    int best = 0;
    for (int slot = 0; slot < 4; ++slot) {
      const int rank = replacementRank(bucket[slot].dataLow.load(RELAXED), bucket[slot].dataHigh.load(RELAXED), tableDate);
      const int ranked = rank * 4 + (3 - slot);
      if (ranked > best) best = ranked;
    }
    if (best >= 4) victim = 3 - (best & 3);
  }

  HashEntry& entry = bucket[victim];
  const std::uint32_t victimDataHigh = entry.dataHigh.load(RELAXED);
  const bool empty = entry.lockLow.load(RELAXED) == 0 && entry.lockHigh.load(RELAXED) == 0;
  const int victimDate = decodeEntry(0, victimDataHigh).date;
  const int moveDepth = move == NO_MOVE ? -128 : depth;
  const std::uint32_t newDataLow = packDataLow(value, depth, moveDepth);
  const std::uint32_t newDataHigh = packDataHigh(move, tableDate, bound);
  // An empty slot counts only with the empty last word: its lock words may have been
  // read before another thread's write, and the last word after it.
  if (victimDate != tableDate || (empty && victimDataHigh == EMPTY_DATA_HIGH)) {
    writeNewSlot(table, entry, key, newDataLow, newDataHigh, victimDataHigh);
  } else {
    writeSlot(entry, key, newDataLow, newDataHigh);
  }
}

void storePrincipalVariation(SearchContext& context) {
  int made = 0;
  for (int i = 0; i < MAX_PLY_RECORDS && context.ply < MAX_PLY_RECORDS - 1; ++i) {
    const Move move = context.principalVariation.moves[i];
    if (!isLegalMove(context.position, move)) break;
    storeEntry(*context.transpositionTable, context.position.hashKey, 30000, 0, move, BOUND_UPPER);
    makeMove(context, move);
    ++made;
  }
  while (made-- > 0) unmakeMove(context);
}

double tableFillPermille(const TranspositionTable& table) {
  if (table.entryCount == 0) return 0.0;
  // The count still runs past the table when the date moves on during a search
  // (each thread moves it as its search ends, while others still store).
  const double permille = static_cast<double>(table.writeCount.load(RELAXED)) * 1000.0 / table.entryCount;
  return permille > 1000.0 ? 1000.0 : permille;
}
