#include "movegen/perft.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "board/position.h"
#include "test_support.h"

namespace {

// One line of the perft suite: "FEN ;D1 n ;D2 n ...".
struct SuitePosition {
  int line;
  std::string fen;
  std::vector<std::uint64_t> leaves;  // index d - 1 holds the count at depth d
};

std::vector<SuitePosition> loadSuite() {
  std::vector<SuitePosition> suite;
  std::ifstream in(std::string(VORANTIS_TEST_DATA_DIR) + "/perftsuite.epd");
  std::string text;
  for (int line = 1; std::getline(in, text); ++line) {
    const std::size_t firstField = text.find(';');
    if (firstField == std::string::npos) continue;
    SuitePosition position{line, text.substr(0, text.find_last_not_of(' ', firstField - 1) + 1), {}};
    // Fields "Dn count" between semicolons (the separators stand on either side of a space).
    std::istringstream fields(text.substr(firstField));
    std::string field;
    while (std::getline(fields, field, ';')) {
      int depth = 0;
      unsigned long long count = 0;
      if (std::sscanf(field.c_str(), " D%d %llu", &depth, &count) != 2 || depth < 1) continue;
      if (position.leaves.size() < static_cast<std::size_t>(depth)) position.leaves.resize(depth);
      position.leaves[depth - 1] = count;
    }
    suite.push_back(position);
  }
  return suite;
}

const std::vector<SuitePosition>& suite() {
  static const std::vector<SuitePosition> positions = loadSuite();
  return positions;
}

// The suite holds positions of every kind: castling rights both ways, en passant,
// promotions and under-promotions, checks and pins, so depth 4 of all of them
// already exercises every generator and the legality test.
constexpr int CI_DEPTH = 4;

class PerftSuite : public ::testing::TestWithParam<int> {};

// One suite position counted to CI_DEPTH by one of the counters.
void expectSuiteCounts(int index, std::uint64_t (*countLeavesToDepth)(Position&, int)) {
  const SuitePosition& position = suite()[index];
  SCOPED_TRACE("line " + std::to_string(position.line) + ": " + position.fen);
  auto context = contextFromFen(position.fen);
  const Position before = context->position;
  for (int depth = 1; depth <= CI_DEPTH && depth <= static_cast<int>(position.leaves.size()); ++depth) {
    EXPECT_EQ(position.leaves[depth - 1], countLeavesToDepth(context->position, depth)) << "depth " << depth;
  }
  EXPECT_EQ(0, context->ply);
  EXPECT_EQ(0, std::memcmp(&before, &context->position, sizeof before)) << "counting must leave the position as it was";
}

TEST_P(PerftSuite, CountsMatchTheReferenceToDepthFour) { expectSuiteCounts(GetParam(), perft); }

// The same counts through the search's own picker: every legal move handed out once.
TEST_P(PerftSuite, PickerCountsMatchTheReferenceToDepthFour) { expectSuiteCounts(GetParam(), countLeavesWithPicker); }

INSTANTIATE_TEST_SUITE_P(AllPositions, PerftSuite, ::testing::Range(0, static_cast<int>(suite().size())),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return "line" + std::to_string(suite()[info.param].line);
                         });

TEST(PerftSuiteFile, HoldsEveryPositionWithItsCounts) {
  ASSERT_EQ(128u, suite().size());
  for (const SuitePosition& position : suite()) EXPECT_GE(position.leaves.size(), 6u) << position.fen;
}

// The full run with the fast counter: depth 5 for every position, depth 6 for those
// with at most 1.5 billion leaves, spread over a few threads; only with
// VORANTIS_FULL_PERFT=1 (make perft).
TEST(PerftSuiteFull, CountsMatchTheReferenceToDepthFiveAndSix) {
  const char* wanted = std::getenv("VORANTIS_FULL_PERFT");
  if (wanted == nullptr || std::strcmp(wanted, "1") != 0) GTEST_SKIP() << "set VORANTIS_FULL_PERFT=1";
  initializeEngineForTests();
  // Depth 6 where the reference count promises well under a minute on one thread.
  constexpr std::uint64_t DEPTH_SIX_LIMIT = 1'500'000'000;
  struct Job {
    const SuitePosition* position;
    int depth;
    std::uint64_t leaves = 0;
    double seconds = 0;
  };
  std::vector<Job> jobs;
  for (const SuitePosition& position : suite()) {
    jobs.push_back({&position, 5});
    if (position.leaves.size() >= 6 && position.leaves[5] <= DEPTH_SIX_LIMIT) jobs.push_back({&position, 6});
  }
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    for (std::size_t i = next++; i < jobs.size(); i = next++) {
      auto context = contextFromFen(jobs[i].position->fen);
      const auto start = std::chrono::steady_clock::now();
      jobs[i].leaves = perft(context->position, jobs[i].depth);
      jobs[i].seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
  };
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::thread> threads;
  const unsigned threadCount = std::max(1u, std::min(6u, std::thread::hardware_concurrency()));
  for (unsigned t = 0; t < threadCount; ++t) threads.emplace_back(work);
  for (std::thread& thread : threads) thread.join();
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  int matched = 0;
  std::uint64_t total = 0;
  double busy = 0;
  for (const Job& job : jobs) {
    const std::uint64_t expected = job.position->leaves[job.depth - 1];
    EXPECT_EQ(expected, job.leaves) << "line " << job.position->line << " depth " << job.depth;
    if (job.leaves == expected) ++matched;
    total += job.leaves;
    busy += job.seconds;
  }
  std::printf("full perft suite: %d of %zu counts match (depth 5 for all, depth 6 for %zu), %llu leaves, "
              "%.1f s on %u threads (%.1f s of counting, %.1f M leaves/s per thread)\n",
              matched, jobs.size(), jobs.size() - suite().size(), static_cast<unsigned long long>(total), wall,
              threadCount, busy, static_cast<double>(total) / busy / 1e6);
}

TEST(PerftCommand, PrintsEachRootMoveThenTheTotal) {
  // A promotion with capture among the root moves, in coordinate notation.
  auto context = contextFromFen("1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1");
  ::testing::internal::CaptureStdout();
  runPerftCommand(context->position, 1);
  const std::string output = ::testing::internal::GetCapturedStdout();
  std::istringstream lines(output);
  std::string line;
  std::vector<std::string> moves;
  while (std::getline(lines, line) && !line.empty()) moves.push_back(line);
  std::getline(lines, line);
  EXPECT_EQ("Nodes searched: " + std::to_string(moves.size()), line);
  // Picker order: the queen promotion that takes the rook, the king's quiet moves,
  // then the deferred moves: the under-promotions first, then the queen promotion on
  // a8 that the rook wins back.
  const std::vector<std::string> expected = {"a7b8q: 1", "e1f2: 1",  "e1e2: 1",  "e1d2: 1",  "e1f1: 1",
                                             "e1d1: 1",  "a7b8r: 1", "a7b8b: 1", "a7b8n: 1", "a7a8r: 1",
                                             "a7a8b: 1", "a7a8n: 1", "a7a8q: 1"};
  EXPECT_EQ(expected, moves);
}

TEST(PerftCommand, DepthTwoSumsTheRootMovesAndRestoresThePosition) {
  auto context = contextFromFen(START_FEN);
  const Position before = context->position;
  ::testing::internal::CaptureStdout();
  runPerftCommand(context->position, 2);
  const std::string output = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(output.find("\n\nNodes searched: 400\n"), std::string::npos) << output;
  EXPECT_NE(output.find("e2e4: 20\n"), std::string::npos);
  EXPECT_NE(output.find("g1f3: 20\n"), std::string::npos);
  EXPECT_EQ(0, std::memcmp(&before, &context->position, sizeof before));
}

TEST(PerftCommand, CountsUnderPromotionsThatAnswerACheck) {
  auto context = contextFromFen("1r5k/P7/8/8/8/8/8/1K6 w - - 0 1");
  // The king on b1 is checked along the b-file; a7xb8 with any of four pieces answers it.
  EXPECT_EQ(4u + 4u, perft(context->position, 1));  // four promotions, a1 a2 c1 c2 for the king
}

}  // namespace
