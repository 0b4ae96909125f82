// A context with its own tables, for searching positions without the thread slots.
#pragma once

#include <memory>
#include <string>

#include "eval/evaluate.h"
#include "movegen/history.h"
#include "search/search_context.h"
#include "search/transposition_table.h"

class SearchFixture {
 public:
  SearchFixture();
  ~SearchFixture();
  // Sets the position up with cleared tables, no limits and no callback.
  SearchContext& setUp(const std::string& fen);
  SearchContext& context() { return *context_; }

 private:
  std::unique_ptr<SearchContext> context_;
  TranspositionTable table_;
  std::unique_ptr<PawnHashEntry[]> pawnHashTable_;
  std::unique_ptr<EvaluationCache> evaluationCache_;
  std::unique_ptr<std::uint16_t[]> history_[3];
};
