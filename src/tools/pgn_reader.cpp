#include "tools/pgn_reader.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "board/legality.h"
#include "board/make_move.h"
#include "search/search_context.h"
#include "tools/game.h"
#include "tools/san.h"
#include "tools/text.h"

namespace {

bool isWhiteSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

bool startsMove(char c) { return c != '\0' && std::strchr("KQRBNOabcdefgh", c) != nullptr; }

// End of an annotation glyph such as $14.
bool endsGlyph(char c) { return c == '\0' || c == ')' || isWhiteSpace(c); }

// End of a move token: a comment, a variation or a glyph may follow a move
// without a blank ("Nf3{main}").
bool endsToken(char c) { return c == '\0' || c == ')' || c == '(' || c == '{' || c == '$' || isWhiteSpace(c); }

struct MoveTextReader {
  const char* cursor;
  // Whether the set-up position has both kings: only then can moves be tested for
  // legality. Nothing else about it matters for reading.
  bool kingsInPlace;
  bool failed;
  UnreadableMove* unreadable;
  // The node whose annotation was extended last, with its length and allocation,
  // so that a run of glyphs is appended in linear time.
  GameMove* annotatedNode;
  std::size_t annotationLength;
  std::size_t annotationCapacity;
};

char* copyText(const char* start, std::size_t length) {
  char* copy = static_cast<char*>(std::malloc(length + 1));
  if (copy == nullptr) std::abort();
  std::memcpy(copy, start, length);
  copy[length] = '\0';
  return copy;
}

void appendAnnotation(MoveTextReader& reader, GameMove& node, const char* glyph, std::size_t length) {
  if (reader.annotatedNode != &node) {
    reader.annotatedNode = &node;
    reader.annotationLength = node.annotation != nullptr ? std::strlen(node.annotation) : 0;
    reader.annotationCapacity = node.annotation != nullptr ? reader.annotationLength + 1 : 0;
  }
  const std::size_t separator = reader.annotationLength > 0 ? 1 : 0;
  const std::size_t required = reader.annotationLength + separator + length + 1;
  if (required > reader.annotationCapacity) {
    const std::size_t capacity = 2 * required;
    char* grown = static_cast<char*>(std::realloc(node.annotation, capacity));
    if (grown == nullptr) std::abort();
    node.annotation = grown;
    reader.annotationCapacity = capacity;
  }
  char* end = node.annotation + reader.annotationLength;
  if (separator != 0) *end++ = ' ';
  std::memcpy(end, glyph, length);
  end[length] = '\0';
  reader.annotationLength += separator + length;
}

// Passes over a variation that is nested too deeply, from just after its "(" to
// just after its ")", taking the text apart exactly as reading it would: comments,
// glyphs and move tokens hide the brackets inside them, and a "(" before the first
// move of a line is ignored.
void skipVariation(MoveTextReader& reader) {
  const char*& cursor = reader.cursor;
  int depth = 1;
  bool lineHasMove = false;
  while (*cursor != '\0') {
    const char c = *cursor;
    if (c == '{') {
      const char* close = std::strchr(cursor + 1, '}');
      cursor = close != nullptr ? close + 1 : cursor + std::strlen(cursor);
    } else if (c == '(') {
      ++cursor;
      if (lineHasMove) {
        ++depth;
        lineHasMove = false;
      }
    } else if (c == ')') {
      ++cursor;
      if (--depth == 0) return;
      lineHasMove = true;
    } else if (c == '$') {
      while (!endsGlyph(*cursor)) ++cursor;
    } else if (startsMove(c)) {
      lineHasMove = true;
      while (!endsToken(*cursor)) ++cursor;
    } else {
      ++cursor;
    }
  }
}

// Reads one line of moves from the reader's cursor up to its ")" or the end of the
// text, starting in the position given; returns its first move. `lineDepth` is the
// nesting level at which the line is written back (the main line is 0).
GameMove* parseLine(MoveTextReader& reader, const Position& position, int lineDepth) {
  auto scratch = std::make_unique<SearchContext>();
  scratch->ply = 0;
  scratch->position = position;
  scratch->rootPosition = position;

  GameMove* first = nullptr;
  GameMove* current = nullptr;
  const char*& cursor = reader.cursor;
  while (*cursor != '\0') {
    const char c = *cursor;
    if (c == ' ' || c == '\r' || c == '\n' || c == '.' || (c >= '0' && c <= '9')) {
      ++cursor;
    } else if (c == '{') {
      const char* start = cursor + 1;
      const char* close = std::strchr(start, '}');
      const std::size_t length = close != nullptr ? static_cast<std::size_t>(close - start) : std::strlen(start);
      if (current != nullptr) {
        std::free(current->comment);
        current->comment = copyText(start, length);
      }
      cursor = start + length;  // the "}" is read next and ignored
    } else if (c == '(') {
      ++cursor;
      if (current == nullptr) continue;
      GameMove* last = current;
      int chainLength = 0;
      for (; last->alternative != nullptr; last = last->alternative) ++chainLength;
      const int depth = lineDepth + chainLength + 1;
      if (depth > MAX_VARIATION_DEPTH) {
        skipVariation(reader);
        continue;
      }
      GameMove* alternative = parseLine(reader, current->position, depth);
      if (alternative != nullptr) {
        alternative->previous = current->previous;
        last->alternative = alternative;
      }
      if (reader.failed) return first;
    } else if (c == ')') {
      ++cursor;
      return first;
    } else if (c == '$') {
      const char* start = cursor;
      while (!endsGlyph(*cursor)) ++cursor;
      if (current != nullptr) appendAnnotation(reader, *current, start, static_cast<std::size_t>(cursor - start));
    } else if (startsMove(c)) {
      const Position& before = scratch->position;
      const Move move = parseSan(cursor, before);
      // Taking a king is no move: the lines after it would have no king to test.
      const bool takesKing = kindOf(before.board[moveTo(move)]) == KING;
      if (!reader.kingsInPlace || takesKing || !isLegalMove(before, move)) {
        reader.failed = true;
        if (reader.unreadable != nullptr) {
          reader.unreadable->text = cursor;
          reader.unreadable->move = move;
          reader.unreadable->position = before;
        }
        return first;
      }
      auto* node = new GameMove;
      node->from = moveFrom(move);
      node->to = moveTo(move);
      node->promotion = movePromotion(move);
      node->position = before;
      node->previous = current;
      if (current != nullptr) {
        current->next = node;
      } else {
        first = node;
      }
      current = node;
      makeMove(*scratch, moveBits(move));
      // A move by black completes a full move; the stored positions number the moves.
      if (scratch->position.activeColour == WHITE) scratch->position.moveNumber += 1;
      scratch->rootPosition = scratch->position;
      scratch->ply = 0;
      while (!endsToken(*cursor)) ++cursor;
    } else {
      ++cursor;  // results, stray "}", marks not attached to a move
    }
  }
  return first;
}

void readTagValue(const char* text, const char* name, char* value) {
  value[0] = '\0';
  char pattern[32] = "[";
  std::strncat(pattern, name, sizeof pattern - 2);
  const char* tag = std::strstr(text, pattern);
  if (tag == nullptr) return;
  const char* open = std::strchr(tag + std::strlen(pattern), '"');
  if (open == nullptr) return;
  const char* close = std::strstr(open + 1, "\"]");
  if (close == nullptr) return;
  std::size_t length = static_cast<std::size_t>(close - (open + 1));
  if (length > static_cast<std::size_t>(TAG_VALUE_SIZE - 1)) length = TAG_VALUE_SIZE - 1;
  std::memcpy(value, open + 1, length);
  value[length] = '\0';
}

}  // namespace

int parseGame(const char* text, Game& game, UnreadableMove* unreadable) {
  for (int tag = 0; tag < NUMBER_OF_TAGS; ++tag) readTagValue(text, TAG_NAMES[tag], game.tags[tag]);

  std::free(game.moveText);
  freeMoveTree(game.firstMove);
  game.moveText = nullptr;
  game.firstMove = nullptr;
  game.lastMove = nullptr;
  auto scratch = std::make_unique<SearchContext>();
  setUpFromGame(game, *scratch);

  const char* moves = std::strstr(text, "\n\n");
  if (moves == nullptr) moves = std::strstr(text, "\r\n\r\n");
  if (moves == nullptr) return 0;

  game.moveText = copyText(moves, std::strlen(moves));
  trimText(game.moveText);
  int result = 0;
  game.firstMove = parseMoveText(game.moveText, scratch->position, result, unreadable);
  return result;
}

GameMove* parseMoveText(const char* moveText, const Position& position, int& result, UnreadableMove* unreadable) {
  MoveTextReader reader{};
  reader.cursor = moveText;
  reader.kingsInPlace = hasOneKingPerSide(position);
  reader.unreadable = unreadable;
  GameMove* first = parseLine(reader, position, 0);
  result = reader.failed ? -1 : 0;
  return first;
}
