/*
 * Checks line wrapping and trimming, which change a C string in place, and a bounded copy that
 * stops at a delimiter.
 */
#include "tools/text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// wrapText needs writable memory, so the literal is copied first; it must fit in 256 bytes with
// its terminator.
std::string wrapped(const char* text, std::size_t width) {
  char buffer[256];
  std::strcpy(buffer, text);
  wrapText(buffer, width);
  return buffer;
}

TEST(Text, WrappingBreaksAtTheLastBlankThatFits) {
  // No blank fits within 3, so the first one after it is used.
  EXPECT_EQ("abcd\nefgh", wrapped("abcd efgh", 3));
  EXPECT_EQ("abcd\nefgh", wrapped("abcd efgh", 4));
  EXPECT_EQ("abcd\nefgh", wrapped("abcd efgh", 5));
  EXPECT_EQ("abcdefgh", wrapped("abcdefgh", 3));
  EXPECT_EQ("ab cd\nef", wrapped("ab cd ef", 5));
  EXPECT_EQ("short", wrapped("short", 79));
  EXPECT_EQ("", wrapped("", 3));
}

TEST(Text, TrimmingAndCopying) {
  char padded[] = "   abcd efgh\n  ";
  trimText(padded);
  EXPECT_STREQ("abcd efgh", padded);
  char blank[] = " ";
  trimText(blank);
  EXPECT_STREQ("", blank);
  char copy[16];
  copyUntil("123456", "6", copy, sizeof copy);
  EXPECT_STREQ("12345", copy);
  copyUntil("123456", " ", copy, sizeof copy);
  EXPECT_STREQ("123456", copy);
  // Four bytes hold three characters and the terminator.
  copyUntil("123456", " ", copy, 4);
  EXPECT_STREQ("123", copy);
}

}  // namespace
