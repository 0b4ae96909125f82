/*
 * Trims and wraps C strings in place, and copies a bounded prefix of one into a caller's buffer.
 */
#include "tools/text.h"

#include <cctype>
#include <cstring>

void trimText(char* text) {
  const auto isBlank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  char* start = text;
  while (*start != '\0' && isBlank(*start)) ++start;
  std::size_t length = std::strlen(start);
  while (length > 0 && isBlank(start[length - 1])) --length;
  // The two ranges can overlap, which memmove allows and memcpy does not.
  std::memmove(text, start, length);
  text[length] = '\0';
}

namespace {

bool isWhiteSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

}  // namespace

void wrapText(char* text, std::size_t width) {
  std::size_t lineStart = 0;
  std::size_t length = std::strlen(text);
  while (length - lineStart > width) {
    // The last white space at or before the width, else the first one after it.
    std::size_t breakAt = lineStart + width + 1;
    while (breakAt > lineStart && !isWhiteSpace(text[breakAt - 1])) --breakAt;
    if (breakAt > lineStart) {
      breakAt -= 1;
    } else {
      // No white space lies within the width, so the token overruns it: "abcd efgh" at width 3
      // breaks at index 4, after "abcd".
      breakAt = lineStart + width + 1;
      while (breakAt < length && !isWhiteSpace(text[breakAt])) ++breakAt;
      if (breakAt >= length) return;
    }
    // The newline replaces a white-space character, so length stays valid.
    text[breakAt] = '\n';
    lineStart = breakAt + 1;
  }
}

void copyUntil(const char* text, const char* stopSet, char* output, std::size_t size) {
  if (size == 0) return;
  std::size_t length = std::strcspn(text, stopSet);
  // One byte is kept for the terminator.
  if (length > size - 1) length = size - 1;
  std::memcpy(output, text, length);
  output[length] = '\0';
}
