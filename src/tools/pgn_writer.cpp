/*
 * Turns a game tree back into PGN text that the reader can take in again. writeGame joins the tags
 * to the move text, and writeLine walks the next links of a line, calling itself for alternatives.
 * The intermediate strings are freed once they have been copied into the enclosing buffer.
 */
#include "tools/pgn_writer.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "base/output.h"
#include "search/search_context.h"
#include "tools/game.h"
#include "tools/pgn_reader.h"
#include "tools/san.h"
#include "tools/text.h"

namespace {

constexpr std::size_t LINE_LENGTH = 79;

// `depth` is the nesting level of the line; the reader never builds lines deeper
// than MAX_VARIATION_DEPTH, and the writer does not descend further either.
char* writeLine(const GameMove* firstMove, const char* resultText, SearchContext& scratch, int depth) {
  TextBuffer buffer = createTextBuffer();
  bool numberBlackMove = true;
  for (const GameMove* node = firstMove; node != nullptr; node = node->next) {
    const Position& position = node->position;
    if (numberBlackMove && position.activeColour == BLACK) appendFormatted(buffer, " %d...", position.moveNumber);

    // Each node stores the position before its move, so nothing is played out here. Setting the
    // scratch afresh for each node also lets the nested calls share and overwrite it.
    scratch.ply = 0;
    scratch.position = position;
    scratch.rootPosition = position;
    char san[SAN_TEXT_SIZE];
    moveToSan(scratch, gameMoveWord(*node), san, sizeof san);
    if (position.activeColour == WHITE) {
      appendFormatted(buffer, " %d. %s", position.moveNumber, san);
    } else {
      appendFormatted(buffer, " %s", san);
    }

    if (node->annotation != nullptr) appendFormatted(buffer, " %s", node->annotation);
    if (node->comment != nullptr) appendFormatted(buffer, " {%s}", node->comment);

    numberBlackMove = false;
    // Alternatives to one move form a chain, and each is written inside the one before: e4 with
    // alternatives d4 and c4 gives "1. e4 (1. d4 (1. c4))". The depth therefore grows along the
    // chain too, as the reader counts it.
    if (node->alternative != nullptr && depth < MAX_VARIATION_DEPTH) {
      char* alternative = writeLine(node->alternative, "", scratch, depth + 1);
      appendFormatted(buffer, " (%s)", alternative);
      std::free(alternative);
      // The variation interrupted the line, so a black move after it needs its number again: "1.
      // e4 (1. d4) 1... e5".
      numberBlackMove = true;
    }
  }
  if (resultText[0] != '\0') appendFormatted(buffer, " %s", resultText);
  trimText(buffer.start);
  wrapText(buffer.start, LINE_LENGTH);
  return buffer.start;
}

}  // namespace

char* writeMoveText(const GameMove* firstMove, const char* resultText) {
  auto scratch = std::make_unique<SearchContext>();
  return writeLine(firstMove, resultText, *scratch, 0);
}

char* writeTags(const Game& game) {
  TextBuffer buffer = createTextBuffer();
  for (int tag = 0; tag < NUMBER_OF_TAGS; ++tag) {
    if (game.tags[tag][0] != '\0') appendFormatted(buffer, "[%s \"%s\"]\n", TAG_NAMES[tag], game.tags[tag]);
  }
  return buffer.start;
}

char* writeGame(const Game& game) {
  char* tags = writeTags(game);
  char* moveText = writeMoveText(game.firstMove, game.tags[TAG_RESULT]);
  TextBuffer buffer = createTextBuffer();
  // The last tag line ends with its own line feed, so this one makes the empty line by which
  // parseGame finds the moves.
  appendFormatted(buffer, "%s\n%s", tags, moveText);
  std::free(tags);
  std::free(moveText);
  return buffer.start;
}
