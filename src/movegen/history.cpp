/*
 * Updates move-ordering counts in 16-bit tables owned by the caller. Counts build on what is
 * already stored, so a reset must come first, and halving a whole table bounds their growth.
 */
#include "movegen/history.h"

#include "board/ply_record.h"

namespace {

void fillTable(std::uint16_t* table, std::uint16_t value) {
  // A null table is skipped, so a caller may reset only some.
  if (table == nullptr) return;
  for (int i = 0; i < HISTORY_SIZE; ++i) table[i] = value;
}

void halveTable(std::uint16_t* table) {
  // Rounding up keeps 1 at 1, so tries never halve to 0.
  for (int i = 0; i < HISTORY_SIZE; ++i) table[i] = static_cast<std::uint16_t>((table[i] + 1) / 2);
}

}  // namespace

void resetHistoryTables(std::uint16_t* historyValue, std::uint16_t* historyTried, std::uint16_t* historySuccess) {
  fillTable(historyValue, 0);
  fillTable(historyTried, 1);
  fillTable(historySuccess, 1);
}

void clearHistoryValues(std::uint16_t* historyValue) { fillTable(historyValue, 0); }

void addHistoryValue(std::uint16_t* historyValue, int index, int amount) {
  const int value = historyValue[index] + amount;
  // From 16384, adding 100 stores 16484, which the halving turns into 8242.
  historyValue[index] = static_cast<std::uint16_t>(value);
  if (value > HISTORY_LIMIT) halveTable(historyValue);
}

void recordKiller(PlyRecord& plyRecord, std::int32_t killer) {
  if (plyRecord.killerMove[0] == killer) return;
  // Shifting only for a different killer keeps the two slots distinct.
  plyRecord.killerMove[1] = plyRecord.killerMove[0];
  plyRecord.killerMove[0] = killer;
}

void countCutOff(std::uint16_t* historyTried, std::uint16_t* historySuccess, const std::int32_t* quietIndices,
                 int numberOfQuietMoves, int bestIndex) {
  for (int i = 0; i < numberOfQuietMoves; ++i) {
    const int index = quietIndices[i];
    if (index < 0 || index >= HISTORY_SIZE) continue;
    historyTried[index] += 1;
    if (historyTried[index] >= HISTORY_LIMIT) {
      // Both tables together, so that the success rate keeps its meaning.
      halveTable(historyTried);
      halveTable(historySuccess);
    }
  }
  // Added after the loop, so its halvings leave this success whole.
  historySuccess[bestIndex] += 1;
}

bool historySuccessRateBelow(const std::uint16_t* historyTried, const std::uint16_t* historySuccess, int index,
                             int threshold) {
  // success * 100 / tried < threshold exactly when success * 100 < threshold * tried.
  const int tried = historyTried[index];
  // 30 successes in 200 tries against threshold 20: 3000 < 4000, so below.
  return historySuccess[index] * 100 < threshold * (tried > 0 ? tried : 1);
}
