// Perft from the starting position (depth 6: 119,060,324 leaves) on one thread:
// the legal move generator with make and unmake above the last ply, and, for
// comparison, the search's move picker with make and unmake at every leaf.
#include <benchmark/benchmark.h>

#include <memory>

#include "board/fen.h"
#include "board/position.h"
#include "engine/startup.h"
#include "movegen/perft.h"
#include "search/search_context.h"

namespace {

void perftFromStart(benchmark::State& state, int depth, bool withPicker = false) {
  static const bool initialized = (initializeModules(), true);
  (void)initialized;
  auto context = std::make_unique<SearchContext>();
  setUpFromFen(*context, START_FEN);
  std::uint64_t leaves = 0;
  for (auto _ : state) {
    leaves = withPicker ? countLeavesWithPicker(context->position, depth) : perft(context->position, depth);
    benchmark::DoNotOptimize(leaves);
  }
  state.counters["leaves"] = static_cast<double>(leaves);
  state.counters["leaves/s"] =
      benchmark::Counter(static_cast<double>(leaves) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void PerftStartDepth6(benchmark::State& state) { perftFromStart(state, 6); }
void PerftStartDepth5(benchmark::State& state) { perftFromStart(state, 5); }
void PerftStartDepth5WithPicker(benchmark::State& state) { perftFromStart(state, 5, true); }

}  // namespace

BENCHMARK(PerftStartDepth6)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(PerftStartDepth5)->Unit(benchmark::kMillisecond);
BENCHMARK(PerftStartDepth5WithPicker)->Unit(benchmark::kMillisecond);
