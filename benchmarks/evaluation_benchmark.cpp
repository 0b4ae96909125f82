// Static evaluations per second over a fixed set of varied positions, with the
// pawn hash table and the evaluation cache warm.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "../tests/sample_positions.h"
#include "engine/startup.h"
#include "eval/evaluate.h"

namespace {

struct EvaluationBench {
  std::vector<Position> positions;
  std::unique_ptr<PawnHashEntry[]> pawnHashTable{new PawnHashEntry[PAWN_HASH_ENTRIES]};
  std::unique_ptr<EvaluationCache> evaluationCache{new EvaluationCache};

  EvaluationBench() {
    initializeModules();
    // 24 start positions, two walks of 60 random moves each, a position every 6 moves.
    positions = sample_positions::randomWalks(sample_positions::builtInFens(), 2, 60, 6, 20261222);
    clearEvaluationTables(pawnHashTable.get(), evaluationCache.get());
    for (Position& position : positions) {
      evaluatePosition(position, -30000, 30000, pawnHashTable.get(), evaluationCache.get());
    }
  }
};

EvaluationBench& bench() {
  static EvaluationBench instance;
  return instance;
}

void evaluateAll(benchmark::State& state, int alpha, int beta) {
  EvaluationBench& b = bench();
  int sum = 0;
  for (auto _ : state) {
    for (Position& position : b.positions) {
      sum += evaluatePosition(position, alpha, beta, b.pawnHashTable.get(), b.evaluationCache.get());
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(b.positions.size()));
  state.counters["positions"] = static_cast<double>(b.positions.size());
}

// Every term computed.
void BM_EvaluateFullWindow(benchmark::State& state) { evaluateAll(state, -30000, 30000); }
// A narrow window as in the search: the lazy exit cuts some evaluations short.
void BM_EvaluateNarrowWindow(benchmark::State& state) { evaluateAll(state, -50, 50); }

}  // namespace

BENCHMARK(BM_EvaluateFullWindow);
BENCHMARK(BM_EvaluateNarrowWindow);
