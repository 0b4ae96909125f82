// The search with endgame tablebases: exact mate distances and draws.
#include <gtest/gtest.h>

#include <filesystem>

#include "board/fen.h"
#include "board/legality.h"
#include "board/make_move.h"
#include "movegen/move_picker.h"
#include "search/search.h"
#include "search/search_fixture.h"
#include "tablebase/tablebase.h"
#include "test_support.h"

namespace {

constexpr const char* TABLES = "/usr/share/gaviotatb/gtb4";

void silentCallback(int, SearchContext*) {}

class TablebaseSearch : public testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(TABLES)) GTEST_SKIP() << "the gaviotatb tables are not installed";
    initializeEngineForTests();
    ScopedTempDirectory directory;  // messages of the tablebase module go to a log here
    ASSERT_EQ(0, initialiseTablebases(TABLES));
  }
  // The search probes only in the reporting thread.
  SearchContext& prepare(const char* fen, int depthLimit) {
    SearchContext& context = fixture.setUp(fen);
    context.callback = silentCallback;
    context.depthLimit = depthLimit;
    return context;
  }
  SearchFixture fixture;
};

// Moves of the defending side: the one that postpones the mate longest.
Move longestDefence(SearchContext& context) {
  MoveList list;
  getLegalMoves(context, list);
  Move best = NO_MOVE;
  int bestScore = 1 << 30;
  for (int i = 0; i < list.numberOfMoves; ++i) {
    makeMove(context, list.moves[i]);
    const int score = probeTablebase(context.position);  // for the attacker, who is to move now
    unmakeMove(context);
    if (score != TB_NO_RESULT && score < bestScore) {
      bestScore = score;
      best = list.moves[i] & 0xFFFF;
    }
  }
  return best;
}

TEST_F(TablebaseSearch, RookEndingIsMatedAlongTheShortestLine) {
  const char* start = "8/8/8/3k4/8/8/8/R3K3 w - - 0 1";
  auto probe = contextFromFen(start);
  const int stored = probeTablebase(probe->position);
  ASSERT_GT(stored, 29000);
  const int mateInMoves = (30001 - stored) / 2;

  SearchContext& context = prepare(start, 40);
  Move best = iterativeDeepening(context, nullptr);
  EXPECT_EQ(stored, orderingValue(best));  // the exact distance, as the table gives it
  EXPECT_GT(context.tablebaseHits, 0u);

  // Play it out: every move of the engine keeps to the shortest mate.
  Position position = context.rootPosition;
  int played = 0;
  for (;;) {
    auto game = std::make_unique<SearchContext>();
    game->position = position;
    game->ply = 0;
    makeMove(*game, best & 0xFFFF);
    ++played;
    MoveList replies;
    getLegalMoves(*game, replies);
    if (replies.numberOfMoves == 0) break;  // mated
    ASSERT_LT(played, mateInMoves) << "the mate takes longer than the table says";
    const Move defence = longestDefence(*game);
    ASSERT_NE(NO_MOVE, defence);
    makeMove(*game, defence);
    position = game->position;
    char fen[256];
    writeFen(position, fen);
    SearchContext& next = prepare(fen, 40);
    best = iterativeDeepening(next, nullptr);
    ASSERT_EQ(probeTablebase(next.position), orderingValue(best)) << fen;
  }
  EXPECT_EQ(mateInMoves, played);
  EXPECT_TRUE(sideToMoveInCheck(position) || played > 0);
}

TEST_F(TablebaseSearch, DrawnPawnEndingScoresZeroAtOnce) {
  SearchContext& context = prepare("8/8/8/4k3/8/4K3/4P3/8 w - - 0 1", 8);
  ASSERT_EQ(0, probeTablebase(context.position));
  const Move best = iterativeDeepening(context, nullptr);
  EXPECT_EQ(0, orderingValue(best));
  EXPECT_GT(context.tablebaseHits, 0u);
}

}  // namespace
