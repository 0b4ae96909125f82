/*
 * Checks that coordinate move text and packed move words convert both ways, promotion letters in
 * either case included, and that malformed text yields NO_MOVE.
 */
#include "board/move_text.h"

#include <gtest/gtest.h>

namespace {

TEST(MoveText, CoordinateMoves) {
  EXPECT_EQ(makeMoveWord(E2, E4), parseCoordinateMove("e2e4"));
  EXPECT_EQ(makeMoveWord(E7, E8, QUEEN), parseCoordinateMove("e7e8q"));
  EXPECT_EQ(parseCoordinateMove("a7a8N"), parseCoordinateMove("a7a8n"));
  EXPECT_EQ(makeMoveWord(A7, A8, KNIGHT), parseCoordinateMove("a7a8N"));
  // An unknown fifth letter is dropped, and the move is read without a promotion.
  EXPECT_EQ(makeMoveWord(E7, E8), parseCoordinateMove("e7e8x"));
  for (const char* junk : {"", "e2", "e2e", "i2e4", "e9e4", "e2e0", "\xff\xff\xff\xff"}) {
    EXPECT_EQ(NO_MOVE, parseCoordinateMove(junk)) << junk;
  }
  EXPECT_EQ("e7e8q", formatMove(makeMoveWord(E7, E8, QUEEN)));
  EXPECT_EQ("a2a1n", formatMove(makeMoveWord(A2, A1, KNIGHT)));
  EXPECT_EQ("e1g1", formatMove(makeMoveWord(E1, G1)));
}

}  // namespace
