/*
 * Checks a game record from both sides. Moves go in through appendMove, which links nodes that
 * keep the position before their move; they come out through setUpFromGame, which fills a search
 * context with the current position and the keys of those before it. Each test that plays moves
 * initialises the engine first.
 */
#include "tools/game.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <pthread.h>
#include <cstring>
#include <memory>

#include "board/fen.h"
#include "board/position.h"
#include "test_support.h"

namespace {

TEST(GameRecord, AppendedMovesKeepThePositionBeforeEachMove) {
  initializeEngineForTests();
  Game game;
  EXPECT_EQ(0, appendMove(game, makeMoveWord(E2, E4)));
  EXPECT_EQ(0, appendMove(game, makeMoveWord(E7, E5)));
  // White's e-pawn has already left e2, so this move is refused; lastMove below shows that a
  // refused move leaves the list as it was.
  EXPECT_EQ(-1, appendMove(game, makeMoveWord(E2, E5)));
  ASSERT_NE(nullptr, game.firstMove);
  EXPECT_EQ(E2, game.firstMove->from);
  EXPECT_EQ(START_FEN, [&] { char fen[256]; writeFen(game.firstMove->position, fen); return std::string(fen); }());
  EXPECT_EQ(E7, game.lastMove->from);
  EXPECT_EQ(game.firstMove, game.lastMove->previous);

  auto context = std::make_unique<SearchContext>();
  setUpFromGame(game, *context);
  char fen[256];
  writeFen(context->position, fen);
  EXPECT_STREQ("rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 2", fen);
  EXPECT_EQ(2, context->position.moveNumber);
  // The history is aligned to its top: slot 99 holds the position before the latest move, slot 98
  // the one before that. Two moves leave slot 97 unused.
  EXPECT_EQ(game.lastMove->position.hashKey, context->keyHistory[99]);
  EXPECT_EQ(game.firstMove->position.hashKey, context->keyHistory[98]);
  EXPECT_EQ(0u, context->keyHistory[97]);  // nothing stale below the game's start

  std::strcpy(game.tags[TAG_EVENT], "Club");
  resetGame(game);
  EXPECT_STREQ("Club", game.tags[TAG_EVENT]);
  EXPECT_EQ(nullptr, game.firstMove);
}

TEST(GameRecord, SetUpGamesStartFromTheirFen) {
  initializeEngineForTests();
  Game game;
  std::strcpy(game.tags[TAG_SETUP], "1");
  std::strcpy(game.tags[TAG_FEN], "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");
  auto context = std::make_unique<SearchContext>();
  setUpFromGame(game, *context);
  EXPECT_EQ(WHITE_PAWN, context->position.board[E2]);
  // d2 is empty in the tagged position but holds a pawn in the usual one, so the refusal proves
  // that the first append starts from the FEN tag.
  EXPECT_EQ(-1, appendMove(game, makeMoveWord(D2, D4)));
  EXPECT_EQ(0, appendMove(game, makeMoveWord(E2, E4)));
  setUpFromGame(game, *context);
  EXPECT_EQ(WHITE_PAWN, context->position.board[E4]);
  resetGame(game);
  EXPECT_STREQ("", game.tags[TAG_FEN]);
  EXPECT_STREQ("", game.tags[TAG_SETUP]);
}

TEST(GameRecord, KeyHistoryHoldsTheHundredPositionsBeforeTheRoot) {
  initializeEngineForTests();
  Game game;
  const Move cycle[] = {makeMoveWord(G1, F3), makeMoveWord(G8, F6), makeMoveWord(F3, G1), makeMoveWord(F6, G8)};
  // Four plies bring the knights home, so the cycle can repeat. Of the 150 nodes the last 100
  // count: slot 99 matches ply 149 and slot 0 matches ply 50, so the walk back never runs out of
  // nodes.
  for (int ply = 0; ply < 150; ++ply) ASSERT_EQ(0, appendMove(game, cycle[ply % 4]));
  auto context = std::make_unique<SearchContext>();
  setUpFromGame(game, *context);
  const GameMove* node = game.lastMove;
  for (int slot = 99; slot >= 0; --slot, node = node->previous) {
    ASSERT_EQ(node->position.hashKey, context->keyHistory[slot]) << slot;
  }
  resetGame(game);
}

TEST(GameRecord, FreeingLongLinesAndChainsNeedsLittleStack) {
  // A main line and an alternative chain of 20000 nodes each, and a few
  // alternatives with lines of their own, freed on a thread with a 64 KB stack
  // (a walk by recursion overflows it; ASan reports any node left over).
  GameMove* first = new GameMove;
  GameMove* node = first;
  for (int i = 0; i < 20000; ++i) node = node->next = new GameMove;
  node = first;
  for (int i = 0; i < 20000; ++i) {
    node = node->alternative = new GameMove;
    if (i % 1000 == 0) {
      node->next = new GameMove;
      node->next->alternative = new GameMove;
      node->next->comment = static_cast<char*>(std::malloc(8));
    }
  }
  first->annotation = static_cast<char*>(std::malloc(8));

  pthread_attr_t attributes;
  ASSERT_EQ(0, pthread_attr_init(&attributes));
  // 64 KB for 20000 nodes is about 3 bytes a node, far less than a call frame needs.
  ASSERT_EQ(0, pthread_attr_setstacksize(&attributes, 64 * 1024));
  pthread_t thread;
  ASSERT_EQ(0, pthread_create(
                   &thread, &attributes,
                   [](void* tree) -> void* {
                     freeMoveTree(static_cast<GameMove*>(tree));
                     freeMoveTree(nullptr);
                     return nullptr;
                   },
                   first));
  ASSERT_EQ(0, pthread_join(thread, nullptr));
  pthread_attr_destroy(&attributes);
}

}  // namespace
