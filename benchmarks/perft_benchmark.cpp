// Perft 6 from the starting position (119,060,324 leaves) on one thread: the speed
// of the move picker together with make and unmake.
#include <benchmark/benchmark.h>

#include <memory>

#include "board/fen.h"
#include "board/position.h"
#include "engine/startup.h"
#include "movegen/perft.h"
#include "search/search_context.h"

namespace {

void perftFromStart(benchmark::State& state, int depth) {
  static const bool initialized = (initializeModules(), true);
  (void)initialized;
  auto context = std::make_unique<SearchContext>();
  setUpFromFen(*context, START_FEN);
  std::uint64_t leaves = 0;
  for (auto _ : state) {
    leaves = perft(*context, depth);
    benchmark::DoNotOptimize(leaves);
  }
  state.counters["leaves"] = static_cast<double>(leaves);
  state.counters["leaves/s"] =
      benchmark::Counter(static_cast<double>(leaves) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void PerftStartDepth6(benchmark::State& state) { perftFromStart(state, 6); }
void PerftStartDepth5(benchmark::State& state) { perftFromStart(state, 5); }

}  // namespace

BENCHMARK(PerftStartDepth6)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(PerftStartDepth5)->Unit(benchmark::kMillisecond);
