#include "search/transposition_table.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "board/position.h"
#include "test_support.h"

namespace {

class TranspositionTableTest : public testing::Test {
 protected:
  void SetUp() override {
    initializeEngineForTests();
    ASSERT_EQ(0, allocateTable(table, 10));
    clearTable(table);
  }
  void TearDown() override { releaseTable(table); }

  // A key whose bucket is the given index (the low word selects the bucket).
  static std::uint64_t keyInBucket(std::uint32_t bucket, std::uint32_t high) {
    return static_cast<std::uint64_t>(high) << 32 | bucket;
  }
  int slotOf(std::uint64_t key) const {
    const HashEntry* bucket = table.entries + (static_cast<std::uint32_t>(key) & table.indexMask);
    for (int slot = 0; slot < 4; ++slot) {
      const std::uint32_t low = bucket[slot].dataLow, high = bucket[slot].dataHigh;
      if ((bucket[slot].lockLow ^ low) == static_cast<std::uint32_t>(key) &&
          (bucket[slot].lockHigh ^ high) == static_cast<std::uint32_t>(key >> 32)) {
        return slot;
      }
    }
    return -1;
  }

  TranspositionTable table;
};

TEST_F(TranspositionTableTest, FreshTableMissesAndFillsSlotZeroFirst) {
  HashEntryData data;
  EXPECT_FALSE(probeTable(table, keyInBucket(5, 1), data));
  EXPECT_FALSE(probeTable(table, 0, data));  // the empty entry matches no key, not even 0
  storeEntry(table, keyInBucket(5, 1), 17, 3, makeMoveWord(E2, E4), BOUND_EXACT);
  EXPECT_EQ(0, slotOf(keyInBucket(5, 1)));
  ASSERT_TRUE(probeTable(table, keyInBucket(5, 1), data));
  EXPECT_EQ(17, data.value);
  EXPECT_EQ(3, data.depth);
  EXPECT_EQ(3, data.moveDepth);
  EXPECT_EQ(makeMoveWord(E2, E4), data.move);
  EXPECT_EQ(BOUND_EXACT, data.bound);
  EXPECT_EQ(1u, table.writeCount.load());
  // While every slot is from the present search, slot 0 is overwritten.
  storeEntry(table, keyInBucket(5, 2), -40, 9, NO_MOVE, BOUND_UPPER);
  EXPECT_EQ(0, slotOf(keyInBucket(5, 2)));
  EXPECT_EQ(-1, slotOf(keyInBucket(5, 1)));
  ASSERT_TRUE(probeTable(table, keyInBucket(5, 2), data));
  EXPECT_EQ(-128, data.moveDepth);
  EXPECT_EQ(NO_MOVE, data.move);
}

TEST_F(TranspositionTableTest, OlderEntriesAreReplacedBeforeCurrentOnes) {
  storeEntry(table, keyInBucket(9, 1), 0, 20, NO_MOVE, BOUND_EXACT);
  newSearchDate(table);
  // The entry of the previous search scores 256 - 20, an empty slot 256 - 128.
  storeEntry(table, keyInBucket(9, 2), 0, 1, NO_MOVE, BOUND_EXACT);
  EXPECT_EQ(0, slotOf(keyInBucket(9, 2)));
  EXPECT_EQ(2u, table.writeCount.load());
  // Slot 0 is current now (score -1): an empty slot goes first.
  storeEntry(table, keyInBucket(9, 3), 0, 1, NO_MOVE, BOUND_EXACT);
  EXPECT_EQ(1, slotOf(keyInBucket(9, 3)));
}

TEST_F(TranspositionTableTest, UpdatesKeepDeeperResultsAndRaiseLowerBounds) {
  const std::uint64_t key = keyInBucket(3, 77);
  HashEntryData data;
  storeEntry(table, key, 50, 8, makeMoveWord(G1, F3), BOUND_EXACT);
  storeEntry(table, key, -20, 2, makeMoveWord(B1, C3), BOUND_UPPER);
  ASSERT_TRUE(probeTable(table, key, data));
  EXPECT_EQ(50, data.value);
  EXPECT_EQ(8, data.depth);
  EXPECT_EQ(BOUND_EXACT, data.bound);
  EXPECT_EQ(makeMoveWord(B1, C3), data.move);  // the newest move is taken all the same
  EXPECT_EQ(2, data.moveDepth);
  storeEntry(table, key, -20, 2, NO_MOVE, BOUND_UPPER);
  ASSERT_TRUE(probeTable(table, key, data));
  EXPECT_EQ(makeMoveWord(B1, C3), data.move);

  const std::uint64_t lowerKey = keyInBucket(4, 78);
  storeEntry(table, lowerKey, 30, 8, makeMoveWord(E2, E4), BOUND_LOWER);
  storeEntry(table, lowerKey, 90, 3, makeMoveWord(D2, D4), BOUND_LOWER);
  ASSERT_TRUE(probeTable(table, lowerKey, data));
  EXPECT_EQ(90, data.value);
  EXPECT_EQ(3, data.depth);
  EXPECT_EQ(makeMoveWord(D2, D4), data.move);

  // A depth-0 store of a move (as the principal-variation seeding does) keeps the
  // entry and takes the move when the entry had none.
  const std::uint64_t seededKey = keyInBucket(6, 79);
  storeEntry(table, seededKey, 12, 5, NO_MOVE, BOUND_EXACT);
  storeEntry(table, seededKey, 30000, 0, makeMoveWord(A2, A3), BOUND_UPPER);
  ASSERT_TRUE(probeTable(table, seededKey, data));
  EXPECT_EQ(12, data.value);
  EXPECT_EQ(5, data.depth);
  EXPECT_EQ(makeMoveWord(A2, A3), data.move);
}

// While other threads still store, a thread that ends its search moves the date on,
// and slots of the present search count once more: the figure stops at a full table.
TEST_F(TranspositionTableTest, FillFigureStopsAtAFullTableWhenTheDateMovesOn) {
  const std::uint32_t buckets = 1u << table.indexBits;
  for (std::uint32_t bucket = 0; bucket < buckets; bucket += 2) {
    storeEntry(table, keyInBucket(bucket, 1), 0, 1, NO_MOVE, BOUND_EXACT);
  }
  EXPECT_DOUBLE_EQ(buckets / 2 * 1000.0 / table.entryCount, tableFillPermille(table));
  for (int date = 0; date < 3; ++date) {
    newSearchDate(table);
    for (std::uint32_t bucket = 0; bucket < buckets; ++bucket) {
      storeEntry(table, keyInBucket(bucket, 2 + date), 0, 1, NO_MOVE, BOUND_EXACT);
    }
  }
  EXPECT_GT(table.writeCount.load(), table.entryCount);
  EXPECT_EQ(1000.0, tableFillPermille(table));
}

TEST_F(TranspositionTableTest, MateScoresAreCountedFromTheNode) {
  EXPECT_EQ(29990 + 5, valueToTable(29990, 5));
  EXPECT_EQ(29990, valueFromTable(29995, 5));
  EXPECT_EQ(-29990 - 5, valueToTable(-29990, 5));
  EXPECT_EQ(-29990, valueFromTable(-29995, 5));
  EXPECT_EQ(29899, valueToTable(29899, 5));
  EXPECT_EQ(-29899, valueFromTable(-29899, 5));
}

// Threads that reach the same fresh slot together count it once: the fill figure of a
// table that every thread fills with the same keys is that of one thread filling it.
TEST(TranspositionTableThreads, ThreadsStoringTheSameFreshSlotsCountEachOnce) {
  initializeEngineForTests();
  TranspositionTable table;
  ASSERT_EQ(0, allocateTable(table, 12));
  const std::uint32_t buckets = 1u << 12;
  constexpr int THREADS = 4;
  for (int round = 0; round < 20; ++round) {
    clearTable(table);
    std::atomic<int> waiting{THREADS};
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) {
      threads.emplace_back([&] {
        waiting.fetch_sub(1);
        while (waiting.load() > 0) {
        }
        // On a fresh table every key goes to slot 0 of its bucket: one new slot per key.
        for (std::uint32_t bucket = 0; bucket < buckets; ++bucket) {
          storeEntry(table, std::uint64_t{bucket + 1} << 32 | bucket, 0, 1, NO_MOVE, BOUND_EXACT);
        }
      });
    }
    for (std::thread& thread : threads) thread.join();
    ASSERT_LE(table.writeCount.load(), buckets) << "round " << round;
    ASSERT_LE(tableFillPermille(table), 1000.0);
  }
  releaseTable(table);
}

TEST(TranspositionTableSize, ResizeGivesTheLargestPowerOfTwoThatFits) {
  initializeEngineForTests();
  struct Case {
    int megabytes;
    std::uint32_t entries;
  } cases[] = {{16, (1u << 20) + 3}, {8, (1u << 19) + 3}, {100, (1u << 22) + 3}, {3, (1u << 17) + 3}};
  for (const Case& c : cases) {
    EXPECT_EQ(0, resizeTranspositionTable(c.megabytes));
    EXPECT_EQ(c.entries, sharedTable.entryCount) << c.megabytes;
    EXPECT_EQ(0.0, tableFillPermille(sharedTable));
  }
  resizeTranspositionTable(16);
}

// A table of 128 MB and more is cleared in shares by several threads: every entry of
// every share, the three past the last bucket included, comes out empty.
TEST(TranspositionTableThreads, ALargeTableIsClearedWhole) {
  initializeEngineForTests();
  TranspositionTable table;
  ASSERT_EQ(0, allocateTable(table, 23));
  clearTable(table);
  for (std::uint32_t i = 0; i < table.entryCount; i += 4099) {
    storeEntry(table, std::uint64_t{i + 1} << 32 | i, 5, 3, NO_MOVE, BOUND_EXACT);
  }
  const std::uint32_t last = table.entryCount - 1;
  table.entries[last].lockLow = 1;
  table.entries[last].dataHigh = 7;
  clearTable(table);
  std::uint32_t notEmpty = 0;
  for (std::uint32_t i = 0; i < table.entryCount; ++i) {
    const HashEntry& entry = table.entries[i];
    notEmpty += entry.lockLow != 0 || entry.lockHigh != 0 || entry.dataLow != EMPTY_DATA_LOW ||
                entry.dataHigh != EMPTY_DATA_HIGH;
  }
  EXPECT_EQ(0u, notEmpty);
  EXPECT_EQ(0.0, tableFillPermille(table));
  releaseTable(table);
}

}  // namespace
