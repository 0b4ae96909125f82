// Writing a game back as PGN text in one fixed form.
#pragma once

struct Game;
struct GameMove;

// The move text of a line with its comments, glyphs and variations, numbered and
// wrapped into lines of at most 79 characters, then the result text if not empty.
// Owned by the caller (std::free).
char* writeMoveText(const GameMove* firstMove, const char* resultText);

// One "[Name \"value\"]" line per tag that is not empty. Owned by the caller.
char* writeTags(const Game& game);

// The tags, an empty line and the move text with the game's result. Owned by the caller.
char* writeGame(const Game& game);
