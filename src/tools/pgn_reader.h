// Reading a game's PGN text: the tag values, and the move text with comments,
// annotation glyphs and nested variations, into a Game.
#pragma once

#include "board/types.h"

struct Game;
struct GameMove;

// Variations nested deeper than this (counting each further alternative to the
// same move as one level more, as they are written back) are skipped unread, so
// that no input can exhaust the stack of the reader or the writer.
constexpr int MAX_VARIATION_DEPTH = 64;

// The move that ended a parse: it was no legal move in its position.
struct UnreadableMove {
  const char* text;   // the move text from the move on (inside the text read)
  Move move;          // as parseSan read it (NO_MOVE for a text that is no move)
  Position position;  // the position it was read in
};

// Fills the 17 tag values, moveText and the move tree from the text of one game.
// 0 on success; -1 when a move cannot be read, with the details in *unreadable
// (when given) and the moves before it kept in the game.
int parseGame(const char* text, Game& game, UnreadableMove* unreadable = nullptr);

// Reads a move text in the position given (which must be complete) and returns
// the first move of its main line, null for none. result: 0, or -1 when a move
// cannot be read (the moves before it are returned, the details in *unreadable).
GameMove* parseMoveText(const char* moveText, const Position& position, int& result,
                        UnreadableMove* unreadable = nullptr);
