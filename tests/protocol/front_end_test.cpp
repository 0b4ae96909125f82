/*
 * Feeds command lines straight to the command handler inside the test process and checks the
 * globals they change, the text they print and the value returned. The fixture initializes the
 * engine and the front end before each test, because commands leave state behind for the next one.
 */
#include "protocol/front_end.h"

#include <gtest/gtest.h>

#include "search/transposition_table.h"
#include "test_support.h"

namespace {

class FrontEndCommands : public testing::Test {
 protected:
  void SetUp() override {
    initializeEngineForTests();
    initializeFrontEnd();
  }
  // Runs a command with its protocol output captured.
  std::string run(const std::string& line) {
    testing::internal::CaptureStdout();
    handleCommand(line);
    return testing::internal::GetCapturedStdout();
  }
};

TEST_F(FrontEndCommands, ShorterMoveListsMarkANewGame) {
  run("position startpos moves e2e4 e7e5 g1f3");
  // Cleared by hand, so that only the next command can have set it again.
  newGamePending = false;
  frontEnd.searchTemplate->referenceScore = 55;
  run("position startpos moves e2e4");  // 1 < 3 - 1
  EXPECT_TRUE(newGamePending);
  EXPECT_EQ(0, frontEnd.searchTemplate->referenceScore);

  run("position startpos moves e2e4 e7e5 g1f3");
  newGamePending = false;
  run("position startpos moves e2e4 e7e5");  // 2 is not below 3 - 1
  EXPECT_FALSE(newGamePending);
  run("position startpos");  // no move list: nothing changes
  EXPECT_FALSE(newGamePending);
  EXPECT_EQ(2, frontEnd.lastMoveListLength);
  run("ucinewgame");
  EXPECT_TRUE(newGamePending);
}

TEST_F(FrontEndCommands, HashOptionResizesTheSharedTable) {
  run("setoption name Hash value 3");
  // The counts are a power of two plus 3. A value of 100 gives four times the 2^20 of 16, as 64
  // would, and 3 gives half of it, as 8 would.
  EXPECT_EQ((1u << 19) + 3, sharedTable.entryCount);
  run("setoption name Hash value 100");
  EXPECT_EQ((1u << 22) + 3, sharedTable.entryCount);
  run("setoption name Hash value 16");
  EXPECT_EQ((1u << 20) + 3, sharedTable.entryCount);
}

TEST_F(FrontEndCommands, StopWithoutASearchIsSilent) {
  EXPECT_EQ("", run("stop"));
  EXPECT_EQ("readyok\n", run("isready"));
  EXPECT_EQ(0, handleCommand("quit"));
  EXPECT_EQ(1, handleCommand("quitting"));
}

}  // namespace
