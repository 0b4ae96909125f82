/*
 * Checks the text forms of a move and of a board, whose diagram runs from rank 8 down to rank 1
 * and ends with the side to move.
 */
#include "board/board_text.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace {

TEST(BoardText, MovesWithDashAndDiagrams) {
  initializeEngineForTests();
  char move[16];
  formatMoveWithDash(makeMoveWord(E7, E8, KNIGHT), move, sizeof move);
  EXPECT_STREQ("e7-e8=N", move);
  // Promotion 0 means none, so no suffix follows.
  formatMoveWithDash(makeMoveWord(G1, F3, 0), move, sizeof move);
  EXPECT_STREQ("g1-f3", move);

  char diagram[256];
  formatBoardDiagram(contextFromFen("4k3/8/8/8/8/8/4P3/4K2R b K - 0 1")->position, diagram, sizeof diagram);
  EXPECT_STREQ("****k***\n********\n********\n********\n********\n********\n****P***\n****K**R\nBlack to move", diagram);
}

}  // namespace
