/*
 * Tests the move-ordering memory: the history tables, the index that addresses them and the two
 * killer moves of a ply. Three parallel arrays share one index, computed by historyIndex from the
 * moving piece, the piece counts and the target square. Values grow by the depth when a move
 * proves best, while tries and successes are counted at a cut-off and give the success rate. Both
 * kinds of count are halved at a limit, so that they fit 16 bits and the older results lose
 * weight.
 */
#include "movegen/history.h"

#include <gtest/gtest.h>

#include <vector>

#include "board/move_text.h"
#include "board/position.h"
#include "test_support.h"

namespace {

// The success rate late-move pruning compares with its threshold: successes * 100 / tries.
int historySuccessRate(const std::uint16_t* historyTried, const std::uint16_t* historySuccess, int index) {
  // An entry never tried divides by 1 instead of 0. The division truncates: 1 success in 3 tries
  // gives 33.
  const int tried = historyTried[index];
  return historySuccess[index] * 100 / (tried > 0 ? tried : 1);
}

// A context with its own three history tables.
struct HistoryFixture {
  // Holds raw pointers into the three vectors below, so these must not be resized while the
  // context is in use.
  std::unique_ptr<SearchContext> context;
  // Filled with 7, a value the reset never writes, so an entry it skipped would be noticed.
  std::vector<std::uint16_t> value = std::vector<std::uint16_t>(HISTORY_SIZE, 7);
  std::vector<std::uint16_t> tried = std::vector<std::uint16_t>(HISTORY_SIZE, 7);
  std::vector<std::uint16_t> success = std::vector<std::uint16_t>(HISTORY_SIZE, 7);

  // The tables are attached and then reset, so each test starts from value 0 and one try and one
  // success per entry.
  explicit HistoryFixture(const char* fen) : context(contextFromFen(fen)) {
    context->historyValue = value.data();
    context->historyTried = tried.data();
    context->historySuccess = success.data();
    resetHistoryTables(value.data(), tried.data(), success.data());
  }
};

TEST(HistoryIndex, PieceBlockRowsAndTargetSquare) {
  struct Case {
    const char* fen;
    const char* move;
    int expected;
  };
  // A piece's block has 4096 entries: 8 rows for Black's piece count, 8 for White's and 64 target
  // squares, whichever side moves. With a lone white rook the white row is 1 for both e1e2 and
  // a7a6. Black's blocks start at 24576. d1d2 is not legal at the start, which does not matter, as
  // the index asks just for the piece, the counts and the target.
  const Case cases[] = {
      // Seven pieces besides king and pawns on both sides.
      {START_FEN, "g1f3", 16384 + 512 * 7 + 64 * 7 + F3},
      {START_FEN, "e2e4", 20480 + 512 * 7 + 64 * 7 + E4},
      {START_FEN, "d1d2", 4096 + 512 * 7 + 64 * 7 + D2},
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", "b8c6", 24576 + 16384 + 512 * 7 + 64 * 7 + C6},
      {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "e1e2", 0 + 512 * 0 + 64 * 1 + E2},
      {"4k3/p7/8/8/8/8/8/R3K3 b - - 0 1", "a7a6", 24576 + 20480 + 64 * 1 + A6},
      // Ten white pieces besides king and pawns: the row stays at 7.
      {"4k3/8/8/8/8/8/QQQQQQQQ/QN2K3 w - - 0 1", "b1c3", 16384 + 512 * 0 + 64 * 7 + C3},
      {"4k3/8/8/8/8/8/QQQQQQQQ/QN2K3 w - - 0 1", "b2b3", 4096 + 512 * 0 + 64 * 7 + B3},
  };
  for (const Case& c : cases) {
    auto context = contextFromFen(c.fen);
    EXPECT_EQ(c.expected, historyIndex(context->position, parseCoordinateMove(c.move))) << c.fen << " " << c.move;
    // The index addresses arrays of exactly HISTORY_SIZE entries, so reaching that size would
    // already be out of bounds.
    EXPECT_LT(historyIndex(context->position, parseCoordinateMove(c.move)), HISTORY_SIZE);
  }
  // The last black pawn's block ends the table.
  EXPECT_EQ(HISTORY_SIZE, historyPieceOffset[BLACK_PAWN] + 4096);
}

TEST(HistoryTables, ResetGivesZeroValuesAndOneTriesAndSuccesses) {
  HistoryFixture f(START_FEN);
  // ASSERT stops at the first wrong entry; the tables have 49152.
  for (int i = 0; i < HISTORY_SIZE; ++i) {
    ASSERT_EQ(0, f.value[i]);
    ASSERT_EQ(1, f.tried[i]);
    ASSERT_EQ(1, f.success[i]);
  }
  f.value[5] = 9;
  f.tried[5] = 9;
  // Clears the values alone; the try set to 9 must survive.
  clearHistoryValues(f.value.data());
  EXPECT_EQ(0, f.value[5]);
  EXPECT_EQ(9, f.tried[5]);
}

TEST(HistoryTables, ValueAboveTheLimitHalvesTheWholeTable) {
  std::vector<std::uint16_t> values(HISTORY_SIZE, 0);
  // Odd neighbours show the rounding, and that halving reaches entries other than the one being
  // raised.
  values[1] = 1;
  values[2] = 3;
  values[3] = 16380;
  addHistoryValue(values.data(), 3, 4);  // 16384: not above the limit
  EXPECT_EQ(16384, values[3]);
  EXPECT_EQ(3, values[2]);
  addHistoryValue(values.data(), 3, 6);  // 16390: halved, rounding up
  EXPECT_EQ(8195, values[3]);
  EXPECT_EQ(2, values[2]);
  // (1 + 1) / 2 = 1: a value above zero never fades to zero, while a zero stays zero.
  EXPECT_EQ(1, values[1]);
  EXPECT_EQ(0, values[0]);
}

TEST(HistoryUpdate, KillersShiftAndRepeatsStay) {
  HistoryFixture f(START_FEN);
  SearchContext& context = *f.context;
  const Position& position = context.position;
  PlyRecord& record = context.plyRecords[0];
  // Both slots are emptied first, so that the shift can be followed from a known state.
  record.killerMove[0] = record.killerMove[1] = NO_MOVE;

  // A quiet best move without a cut-off: its value grows by the depth and it becomes killer 0.
  const auto bestMoveWithoutCutOff = [&](const char* move, int depth) {
    addHistoryValue(f.value.data(), historyIndex(position, parseCoordinateMove(move)), depth);
    recordKiller(record, killerWord(position, parseCoordinateMove(move)));
  };
  bestMoveWithoutCutOff("g1f3", 3);
  // A killer word has the moving piece above bit 16 and the move below it, so the same squares
  // with another piece give another word.
  EXPECT_EQ(WHITE_KNIGHT << 16 | static_cast<int>(parseCoordinateMove("g1f3")), record.killerMove[0]);
  EXPECT_EQ(static_cast<std::int32_t>(NO_MOVE), record.killerMove[1]);
  bestMoveWithoutCutOff("e2e4", 2);
  EXPECT_EQ(killerWord(position, parseCoordinateMove("e2e4")), record.killerMove[0]);
  EXPECT_EQ(killerWord(position, parseCoordinateMove("g1f3")), record.killerMove[1]);
  // Shifting on a repeat would put e2e4 in both slots and lose g1f3.
  bestMoveWithoutCutOff("e2e4", 2);  // already killer 0
  EXPECT_EQ(killerWord(position, parseCoordinateMove("e2e4")), record.killerMove[0]);
  EXPECT_EQ(killerWord(position, parseCoordinateMove("g1f3")), record.killerMove[1]);

  // The values grew by the depths; without a cut-off nothing was counted as tried.
  EXPECT_EQ(3, f.value[historyIndex(position, parseCoordinateMove("g1f3"))]);
  // Two calls at depth 2 add up to 4; the repeat leaves the killers alone but still raises the
  // value.
  EXPECT_EQ(4, f.value[historyIndex(position, parseCoordinateMove("e2e4"))]);
  EXPECT_EQ(1, f.tried[historyIndex(position, parseCoordinateMove("e2e4"))]);
  EXPECT_EQ(1, f.success[historyIndex(position, parseCoordinateMove("e2e4"))]);
}

TEST(HistoryUpdate, CutOffCountsTriesAndTheSuccess) {
  HistoryFixture f(START_FEN);
  SearchContext& context = *f.context;
  const Position& position = context.position;
  // a2a3 is listed twice on purpose, and the move that cuts off comes last.
  const std::int32_t quiets[] = {historyIndex(position, parseCoordinateMove("a2a3")), historyIndex(position, parseCoordinateMove("b1c3")),
                                 historyIndex(position, parseCoordinateMove("a2a3")), historyIndex(position, parseCoordinateMove("g1f3"))};
  addHistoryValue(f.value.data(), quiets[3], 5);
  // Every listed entry adds a try, duplicates included, so a2a3 goes from 1 to 3. Just the index
  // passed last gains a success, and the values are left alone.
  countCutOff(f.tried.data(), f.success.data(), quiets, 4, quiets[3]);
  EXPECT_EQ(3, f.tried[quiets[0]]);
  EXPECT_EQ(2, f.tried[quiets[1]]);
  EXPECT_EQ(2, f.tried[quiets[3]]);
  EXPECT_EQ(2, f.success[quiets[3]]);
  EXPECT_EQ(1, f.success[quiets[0]]);
  EXPECT_EQ(5, f.value[quiets[3]]);
  EXPECT_EQ(100, historySuccessRate(f.tried.data(), f.success.data(), quiets[3]));
  EXPECT_EQ(33, historySuccessRate(f.tried.data(), f.success.data(), quiets[0]));
}

TEST(HistoryUpdate, SuccessRateBelowAgreesWithTheRate) {
  HistoryFixture f(START_FEN);
  // The thresholds late-move pruning uses, over counts up to and past the table limit.
  for (const int threshold : {15, 20, 30, 60}) {
    // Steps by 1 up to 300, where rounding matters most, then by 97 to keep the run short. Zero
    // tries are included.
    for (int tried = 0; tried <= 16500; tried += tried < 300 ? 1 : 97) {
      // Goes a little past the tries, so rates above 100 are compared too.
      for (int success = 0; success <= tried + 3; success += success < 200 ? 1 : 89) {
        f.tried[0] = static_cast<std::uint16_t>(tried);
        f.success[0] = static_cast<std::uint16_t>(success);
        // The answer must match the truncated rate at the edge: 1 of 7 gives 14 and is below 15,
        // while 3 of 20 gives exactly 15 and is not.
        ASSERT_EQ(historySuccessRate(f.tried.data(), f.success.data(), 0) < threshold,
                  historySuccessRateBelow(f.tried.data(), f.success.data(), 0, threshold))
            << tried << " " << success << " " << threshold;
      }
    }
  }
}

TEST(HistoryUpdate, TriesReachingTheLimitHalveBothCountTables) {
  HistoryFixture f(START_FEN);
  SearchContext& context = *f.context;
  const Position& position = context.position;
  const std::int32_t index = historyIndex(position, parseCoordinateMove("b1c3"));
  const std::int32_t best = historyIndex(position, parseCoordinateMove("g1f3"));
  // Two below the limit, so the second of two tries reaches 16384. Tries are halved on reaching
  // that number, whereas a value must exceed it.
  f.tried[index] = 16382;
  f.success[index] = 5000;
  // Entry 7 is not among the quiets, so its change from 3 to 2 shows that the whole table is
  // halved.
  f.success[7] = 3;
  // The best move comes after the halving, so its own try and success are added to counts already
  // halved.
  const std::int32_t quiets[] = {index, index, best};
  countCutOff(f.tried.data(), f.success.data(), quiets, 3, best);
  // 16383, then 16384: both tables halved at once, then the last try and the success.
  EXPECT_EQ(8192, f.tried[index]);
  // Halving the successes along with the tries keeps the rate: 5000 of 16384 and 2500 of 8192 both
  // give 30.
  EXPECT_EQ(2500, f.success[index]);
  EXPECT_EQ(2, f.success[7]);
  EXPECT_EQ(2, f.tried[best]);      // (1 + 1) / 2 + 1
  EXPECT_EQ(2, f.success[best]);    // (1 + 1) / 2 + 1
  EXPECT_EQ(1, f.tried[0]);         // ones stay ones, so the rate never divides by zero
}

}  // namespace
