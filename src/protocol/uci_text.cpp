#include "protocol/uci_text.h"

#include <cctype>
#include <climits>

#include "engine/output.h"

namespace {

bool isBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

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
  if (at == std::string_view::npos) return defaultValue;
  std::size_t cursor = at + word.size();
  return textToInteger(nextToken(line, cursor));
}

Move parseCoordinateMove(std::string_view token) {
  const auto isFile = [](char c) { return c >= 'a' && c <= 'h'; };
  const auto isRank = [](char c) { return c >= '1' && c <= '8'; };
  if (token.size() < 4 || !isFile(token[0]) || !isRank(token[1]) || !isFile(token[2]) || !isRank(token[3])) {
    return NO_MOVE;
  }
  const Square from = (token[0] - 'a') + 8 * (token[1] - '1');
  const Square to = (token[2] - 'a') + 8 * (token[3] - '1');
  Piece promotion = 0;
  if (token.size() >= 5) {
    switch (token[4]) {
      case 'q': case 'Q': promotion = QUEEN; break;
      case 'r': case 'R': promotion = ROOK; break;
      case 'b': case 'B': promotion = BISHOP; break;
      case 'n': case 'N': promotion = KNIGHT; break;
      default: break;
    }
  }
  return makeMoveWord(from, to, promotion);
}

std::string formatMove(Move move) {
  const Square from = moveFrom(move), to = moveTo(move);
  std::string text = {static_cast<char>('a' + fileOf(from)), static_cast<char>('1' + rankOf(from)),
                      static_cast<char>('a' + fileOf(to)), static_cast<char>('1' + rankOf(to))};
  // Lower case, as the protocol writes promotions (e7e8q); strict move parsers
  // reject the upper-case letter.
  if (movePromotion(move) != 0) {
    text += static_cast<char>(std::tolower(static_cast<unsigned char>(pieceKindLetter[movePromotion(move)])));
  }
  return text;
}
