/*
 * Checks number, score and clock formatting, the growth of the text buffer, and which channel
 * receives which message in protocol and batch mode. The mode is shared state that outlasts a
 * test, so the tests that switch to batch mode switch back at the end. Those tests also work in a
 * temporary directory, because the log file has a relative name.
 */
#include "base/output.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "test_support.h"

namespace {

std::string grouped(std::uint64_t value) {
  char text[40];
  formatGroupedNumber(value, text, sizeof text);
  return text;
}

std::string pawnScore(int score) {
  char text[40];
  formatPawnScore(score, text, sizeof text);
  return text;
}

TEST(Output, Formatters) {
  initializeEngineForTests();
  EXPECT_EQ("123", grouped(123));
  EXPECT_EQ("1,234", grouped(1234));
  EXPECT_EQ("1,234,567", grouped(1234567));
  EXPECT_EQ("0", grouped(0));
  // The largest 64-bit value takes 20 digits and 6 commas, which fits the 40 bytes of the helper's
  // buffer.
  EXPECT_EQ("18,446,744,073,709,551,615", grouped(~std::uint64_t{0}));
  EXPECT_EQ("200.00", pawnScore(20000));
  EXPECT_EQ("-0.35", pawnScore(-35));
  EXPECT_EQ("#1", pawnScore(29999));
  EXPECT_EQ("-#1", pawnScore(-29998));
  char clock[32];
  formatClockTime(3661, clock, sizeof clock);
  EXPECT_STREQ("01:01:01", clock);
  formatClockTime(61 * 3600, clock, sizeof clock);
  // Hours wrap at 60, so 61 hours print as 01.
  EXPECT_STREQ("01:00:00", clock);
}

TEST(Output, TextBufferGrowsToTwiceTheNeededSize) {
  TextBuffer buffer = createTextBuffer();
  EXPECT_EQ(256u, buffer.capacity);
  appendFormatted(buffer, "test %d", 123);
  EXPECT_STREQ("test 123", buffer.start);
  const std::string longText(300, 'x');
  appendFormatted(buffer, "%s", longText.c_str());
  // The 8 characters present, 300 new ones and a terminator need 309 bytes, more than the 256
  // available, so the capacity becomes twice that, 618.
  EXPECT_EQ(2u * (8 + 300 + 1), buffer.capacity);
  EXPECT_EQ(308u, std::strlen(buffer.start));
  // end points at the terminator, not at the end of the allocation.
  EXPECT_EQ(buffer.start + 308, buffer.end);
  freeTextBuffer(buffer);
}

// Diagnostics reach the log only in protocol mode and the console only in batch
// mode; log messages reach both in batch mode.
TEST(Output, ChannelsFollowTheMode) {
  initializeEngineForTests();
  ScopedTempDirectory directory;
  setProtocolMode(true);
  testing::internal::CaptureStdout();
  printDiagnostic("diagnostic in protocol mode\n");
  logMessage("log in protocol mode\n");
  EXPECT_EQ("", testing::internal::GetCapturedStdout());

  setProtocolMode(false);
  testing::internal::CaptureStdout();
  printDiagnostic("diagnostic in batch mode\n");
  logMessage("log in batch mode\n");
  // 3661000 ms print as 01:01:01, and the final true turns the sign of the score, so 29999 appears
  // as -#1.
  logSearchProgress(7, 3661000, "1. e4", 29999, 1234567, true);
  EXPECT_EQ("diagnostic in batch mode\nlog in batch mode\n7: 01:01:01 1. e4 (-#1) 1,234,567\n",
            testing::internal::GetCapturedStdout());
  setProtocolMode(true);

  EXPECT_EQ("diagnostic in protocol mode\nlog in protocol mode\nlog in batch mode\n7: 01:01:01 1. e4 (-#1) 1,234,567\n",
            readFile("vorantis.log"));
}

// A log that cannot be written (here a directory stands in its place) is told on the
// console in batch mode, and never on the protocol stream.
TEST(Output, AnUnwritableLogStaysOffTheProtocolStream) {
  initializeEngineForTests();
  ScopedTempDirectory directory;
  std::filesystem::create_directory("vorantis.log");
  setProtocolMode(true);
  testing::internal::CaptureStdout();
  logMessage("lost\n");
  printDiagnostic("lost too\n");
  EXPECT_EQ("", testing::internal::GetCapturedStdout());

  setProtocolMode(false);
  testing::internal::CaptureStdout();
  logMessage("shown\n");
  // The message itself comes first, and the note about the log follows it.
  EXPECT_EQ("shown\nCould not open file 'vorantis.log'.", testing::internal::GetCapturedStdout());
  setProtocolMode(true);
}

}  // namespace
