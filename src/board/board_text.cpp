/*
 * Turns a position or a move into text through the letter tables of the header; both format
 * functions write into the caller's buffer and cut off what does not fit, and logBoard passes the
 * finished diagram on to logMessage.
 */
#include "board/board_text.h"

#include <cstdio>

#include "base/output.h"

void formatBoardDiagram(const Position& position, char* output, std::size_t size) {
  char text[128];
  char* out = text;
  for (int rank = 7; rank >= 0; --rank) {
    for (int file = 0; file < 8; ++file) *out++ = pieceCharacter[position.board[squareAt(file, rank)] & 15];
    *out++ = '\n';
  }
  // The eight lines above take 72 characters, so "White to move" with its terminator ends at 86 of
  // the 128.
  std::snprintf(out, 20, "%s", position.activeColour == WHITE ? "White to move" : "Black to move");
  std::snprintf(output, size, "%s", text);
}

void logBoard(const Position& position) {
  char diagram[1024];
  formatBoardDiagram(position, diagram, sizeof diagram);
  logMessage("%s\n", diagram);
}

void formatMoveWithDash(Move move, char* output, std::size_t size) {
  const Square from = moveFrom(move), to = moveTo(move);
  char fromText[3] = {static_cast<char>('a' + fileOf(from)), static_cast<char>('1' + rankOf(from)), '\0'};
  char toText[3] = {static_cast<char>('a' + fileOf(to)), static_cast<char>('1' + rankOf(to)), '\0'};
  if (movePromotion(move) != 0) {
    std::snprintf(output, size, "%s-%s=%c", fromText, toText, pieceKindLetter[movePromotion(move)]);
  } else {
    std::snprintf(output, size, "%s-%s", fromText, toText);
  }
}
