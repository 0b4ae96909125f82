/*
 * Cuts command lines into words, keywords and numbers without ever failing: a missing keyword
 * gives npos or a default, a missing token an empty string, and an oversized number the nearest
 * int. keywordNumber chains the other routines, finding the keyword, taking the token behind it
 * and converting that.
 */
#include "protocol/uci_text.h"

#include <cctype>
#include <climits>


namespace {

bool isBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

// Blanks inside braces do not end the word, so "a{b c} d" gives "a{b c}". A line that starts with
// a blank gives an empty string.
std::string commandWord(std::string_view line) {
  bool insideBraces = false;
  std::size_t end = 0;
  for (; end < line.size(); ++end) {
    const char c = line[end];
    if (c == '{') insideBraces = true;
    if (c == '}') insideBraces = false;
    if (isBlank(c) && !insideBraces) break;
  }
  return std::string(trimmed(line.substr(0, end)));
}

std::size_t findKeyword(std::string_view line, std::string_view word) {
  if (word.empty()) return std::string_view::npos;
  std::size_t from = 0;
  while (from + word.size() <= line.size()) {
    const std::size_t at = line.find(word, from);
    if (at == std::string_view::npos) return at;
    const bool startsAlone = at == 0 || isBlank(line[at - 1]);
    const std::size_t after = at + word.size();
    const bool endsAlone = after == line.size() || isBlank(line[after]);
    if (startsAlone && endsAlone) return at;
    // Nothing is missed by also skipping the character after the match: a word starting there
    // would follow a non-blank letter and could not stand alone.
    from = at + word.size() + 1;
  }
  return std::string_view::npos;
}

std::string nextToken(std::string_view line, std::size_t& cursor) {
  while (cursor < line.size() && isBlank(line[cursor])) ++cursor;
  const std::size_t start = cursor;
  while (cursor < line.size() && !isBlank(line[cursor])) ++cursor;
  return std::string(line.substr(start, cursor - start));
}

int textToInteger(std::string_view text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > INT_MAX) {
      // One more than INT_MAX is enough to saturate both ways, since its negation is exactly
      // INT_MIN. Stopping here also keeps value far from overflowing.
      value = static_cast<long long>(INT_MAX) + 1;
      break;
    }
  }
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

int keywordNumber(std::string_view line, std::string_view word, int defaultValue) {
  const std::size_t at = findKeyword(line, word);
  // The default covers only an absent keyword; one that ends the line yields an empty token and so
  // 0.
  if (at == std::string_view::npos) return defaultValue;
  std::size_t cursor = at + word.size();
  return textToInteger(nextToken(line, cursor));
}
