#include "movegen/history.h"

#include "search/search_context.h"

namespace {

void fillTable(std::uint16_t* table, std::uint16_t value) {
  if (table == nullptr) return;
  for (int i = 0; i < HISTORY_SIZE; ++i) table[i] = value;
}

void halveTable(std::uint16_t* table) {
  for (int i = 0; i < HISTORY_SIZE; ++i) table[i] = static_cast<std::uint16_t>((table[i] + 1) / 2);
}

}  // namespace

void resetHistoryTables(SearchContext& context) {
  fillTable(context.historyValue, 0);
  fillTable(context.historyTried, 1);
  fillTable(context.historySuccess, 1);
}

void clearHistoryValues(SearchContext& context) { fillTable(context.historyValue, 0); }

void addHistoryValue(std::uint16_t* historyValue, int index, int amount) {
  const int value = historyValue[index] + amount;
  historyValue[index] = static_cast<std::uint16_t>(value);
  if (value > HISTORY_LIMIT) halveTable(historyValue);
}

void recordKiller(PlyRecord& plyRecord, std::int32_t killer) {
  if (plyRecord.killerMove[0] == killer) return;
  plyRecord.killerMove[1] = plyRecord.killerMove[0];
  plyRecord.killerMove[0] = killer;
}

void updateHistoryAndKillers(SearchContext& context, Move bestMove, int depth, bool failedHigh,
                             const std::int32_t* quietIndices, int numberOfQuietMoves) {
  const Position& position = context.position;
  const int bestIndex = historyIndex(position, bestMove);
  addHistoryValue(context.historyValue, bestIndex, depth);
  recordKiller(context.plyRecords[context.ply], killerWord(position, bestMove));
  if (!failedHigh) return;

  std::uint16_t* tried = context.historyTried;
  std::uint16_t* success = context.historySuccess;
  for (int i = 0; i < numberOfQuietMoves; ++i) {
    const int index = quietIndices[i];
    if (index < 0 || index >= HISTORY_SIZE) continue;
    tried[index] += 1;
    if (tried[index] >= HISTORY_LIMIT) {
      // Both tables together, so that the success rate keeps its meaning.
      halveTable(tried);
      halveTable(success);
    }
  }
  success[bestIndex] += 1;
}

int historySuccessRate(const SearchContext& context, int index) {
  const int tried = context.historyTried[index];
  return context.historySuccess[index] * 100 / (tried > 0 ? tried : 1);
}

bool historySuccessRateBelow(const SearchContext& context, int index, int threshold) {
  // success * 100 / tried < threshold exactly when success * 100 < threshold * tried.
  const int tried = context.historyTried[index];
  return context.historySuccess[index] * 100 < threshold * (tried > 0 ? tried : 1);
}
