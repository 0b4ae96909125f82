/*
 * Runs a built-in list of positions through the normal search, one at a time, and adds up the
 * nodes. One context and one task serve the whole run: each pass refills the context from a FEN,
 * sets its limits again, clears the shared table and waits for the search to end. Results are read
 * from the first thread's context and from the task, not from the context that was filled in. The
 * thread count is put back at the end, but the table keeps its bench size, so the caller has to
 * restore that.
 */
#include "protocol/bench.h"

#include <memory>

#include "base/clock.h"
#include "base/output.h"
#include "board/fen.h"
#include "protocol/search_report.h"
#include "protocol/uci_text.h"
#include "search/search_task.h"
#include "search/search_threads.h"
#include "search/transposition_table.h"

namespace {

// Node totals can be compared only between runs with the same depth, the same list and the same
// table size.
constexpr int BENCH_DEPTH = 10;

// Openings, middlegames, endgames, tactical and quiet positions.
constexpr const char* BENCH_POSITIONS[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
    "rnbqkb1r/pp2pppp/3p1n2/8/3NP3/8/PPP2PPP/RNBQKB1R w KQkq - 1 5",
    "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/2N2N2/PPPP1PPP/R1BQK2R w KQkq - 6 5",
    "rnbqkb1r/ppp1pppp/5n2/3p4/2PP4/8/PP2PPPP/RNBQKBNR w KQkq - 1 3",
    "r1bq1rk1/pp2bppp/2n1pn2/2pp4/3P4/2PBPN2/PP1N1PPP/R1BQ1RK1 w - - 0 8",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r1bq1rk1/ppp2ppp/2np1n2/2b1p3/2B1P3/2PP1N2/PP3PPP/RNBQ1RK1 w - - 0 7",
    "2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - 0 1",
    "r1b2rk1/2q1b1pp/p2ppn2/1p6/3QP3/1BN1B3/PPP3PP/R4RK1 w - - 0 1",
    "r3r1k1/pp3pbp/1qp3p1/2B5/2BP2b1/Q1n2N2/P4PPP/3R1K1R b - - 3 17",
    "1k1r4/pp1b1R2/3q2pp/4p3/2B5/4Q3/PPP2B2/2K5 b - - 0 1",
    "3rr1k1/pp3pp1/1qn2np1/8/3p4/PP1R1P2/2P1NQPP/R1B3K1 b - - 0 1",
    "2q1rr1k/3bbnnp/p2p1pp1/2pPp3/PpP1P1P1/1P2BNNP/2BQ1PRK/7R b - - 0 1",
    "rnbqkb1r/p3pppp/1p6/2ppP3/3N4/2P5/PPP1QPPP/R1B1KB1R w KQkq - 0 1",
    "r1b2rk1/pp1p1pp1/1b1p2B1/n1qQ2p1/8/5N2/P3RPPP/4R1K1 w - - 0 1",
    "r2qnrnk/p2b2b1/1p1p2pp/2pPpp2/1PP1P3/PRNBB3/3QNPPP/5RK1 w - - 0 1",
    "3r1rk1/1q2bppp/p3pn2/1p6/3B4/P1N2Q2/1PP2PPP/3R1RK1 w - - 0 1",
    "r4rk1/1b2qppp/p1n1p3/1p6/4P3/1BN1Q3/PPP3PP/R4RK1 w - - 0 1",
    "6k1/p3q2p/1nr3pB/8/3Q1P2/6P1/PP5P/3R2K1 b - - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "8/8/8/8/5kp1/P7/8/1K1N4 w - - 0 1",
    "8/8/1P6/5pr1/8/4R3/7k/2K5 w - - 0 1",
    "8/3k4/8/8/8/4B3/4KB2/2B5 w - - 0 1",
    "8/8/3k4/3p4/3P4/3K4/8/8 b - - 0 1",
    "8/8/3p4/4r3/2RKP3/5k2/8/8 b - - 0 1",
    "6k1/6p1/8/6KQ/1r6/q2b4/8/8 w - - 0 32",
    "5rk1/1ppb3p/p1pb4/6q1/3P1p1r/2P1R2P/PP1BQ1P1/5RKN w - - 0 1",
    "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3KR2 b Qq - 0 1",
    "8/7p/5k2/5p2/p1p2P2/Pr1pPK2/1P1R3P/8 b - - 0 1",
    "4k3/2p5/p2p4/P2P4/1PP3p1/7p/7P/4K3 w - - 0 1",
    "8/k7/3p4/p2P1p2/P2P1P2/8/8/K7 w - - 0 1",
    "2kr3r/pp1q1ppp/5n2/1Nb5/2Pp1B2/7Q/P4PPP/1R3RK1 w - - 0 1",
    "r1bbk1nr/pp3p1p/2n5/1N4p1/2Np1B2/8/PPP2PPP/2KR1B1R w kq - 0 13",
    "r1bq1r1k/b1p1npp1/p2p3p/1p6/3PP3/1B2NN2/PP3PPP/R2Q1RK1 w - - 1 16",
    "3r1r1k/2p3p1/p2pqb1p/1p3p2/3P1P2/2P3P1/PPQ3BP/R3R1K1 w - - 0 24",
    "r1q2rk1/2p1bppp/2Pp4/p6b/Q1PNp3/4B3/PP1R1PPP/2K4R w - - 2 18",
    "4r1k1/r1q2ppp/ppp2n2/4P3/5Rb1/1N1BQ3/PPP3PP/R5K1 w - - 1 17",
    "2r3k1/pppR1pp1/4p3/4P1P1/5P2/1P4K1/P1r5/8 w - - 0 31",
    "1r4k1/6p1/7p/8/8/8/1Pp3PP/2R3K1 b - - 0 40",
};

}  // namespace

std::uint64_t runBench(int threads) {
  const int savedThreadCount = threadCount();
  setThreadCount(threads);
  // A fixed 16 MB, whatever hash size the user set, because the table's size influences which
  // entries survive and so the node count.
  resizeTranspositionTable(16);
  auto context = std::make_unique<SearchContext>();
  SearchTask task;
  task.kind = SEARCH_TASK_NORMAL;
  // The task keeps a bare pointer, so the context must outlive every search started below.
  task.sourceContext = context.get();

  const int count = static_cast<int>(sizeof BENCH_POSITIONS / sizeof BENCH_POSITIONS[0]);
  std::uint64_t total = 0;
  // Taken after the threads and the table are set up, so their cost stays out of the rate.
  const std::int32_t start = currentTimeMs();
  for (int i = 0; i < count; ++i) {
    setUpFromFen(*context, BENCH_POSITIONS[i]);
    context->depthLimit = BENCH_DEPTH;
    // Zero means no limit here, for nodes as for the times below: only the depth ends a search,
    // which keeps the count independent of the machine's speed.
    context->nodeLimit = 0;
    context->numberOfAllowedRootMoves = 0;
    context->targetTime = context->maximumTime = 0;
    context->noTimeStop = 0;
    // A score left from the position before would otherwise carry over into this one.
    context->referenceScore = 0;
    context->callback = nullptr;
    // Without this, entries from earlier positions would make each count depend on the order of
    // the list.
    clearTable(sharedTable);
    newGamePending = true;  // the pawn hash and evaluation cache start empty too
    runSearchAndWait(task);
    const SearchContext& searched = threadContext(0);
    const std::uint64_t nodes = task.nodes;
    total += nodes;
    sendProtocolLine("Position %d/%d: %s best %s score %s nodes %llu", i + 1, count, BENCH_POSITIONS[i],
                     formatMove(searched.bestMove).c_str(), formatScore(orderingValue(searched.bestMove)).c_str(),
                     static_cast<unsigned long long>(nodes));
  }
  const std::int32_t elapsed = currentTimeMs() - start;
  sendProtocolLine("Nodes searched: %llu", static_cast<unsigned long long>(total));
  // Multiplied before dividing to keep precision: 1500000 nodes in 750 ms give 2000000. A run too
  // short for the clock counts as 1 ms, which avoids a division by zero.
  sendProtocolLine("Nodes/second: %llu",
                   static_cast<unsigned long long>(total * 1000 / static_cast<std::uint64_t>(elapsed > 0 ? elapsed : 1)));
  setThreadCount(savedThreadCount);
  return total;
}
