#include "tools/text.h"

#include <cctype>
#include <cstring>

void trimText(char* text) {
  const auto isBlank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  char* start = text;
  while (*start != '\0' && isBlank(*start)) ++start;
  std::size_t length = std::strlen(start);
  while (length > 0 && isBlank(start[length - 1])) --length;
  std::memmove(text, start, length);
  text[length] = '\0';
}
