// The games of a PGN file: an index of where each one starts, and reading one
// game's text or the parsed game.
#pragma once

#include <cstdint>
#include <cstdio>

struct Game;
struct UnreadableMove;

struct PgnFile {
  // Byte offset of the "[" that starts each game; after the last game one more
  // entry holding the file size + 1. 64 bits wide, so files beyond 2 GB index too.
  std::int64_t* offsets = nullptr;
  std::int32_t capacity = 0;  // allocated entries of offsets (grows by 1024)
  std::int32_t numberOfGames = 0;
  std::FILE* file = nullptr;
};

// Opens the file and indexes its games: 0, or -1 when it cannot be opened or the
// index cannot be allocated (the record is then empty and closing it is harmless).
int openPgnFile(PgnFile& pgnFile, const char* path);
void closePgnFile(PgnFile& pgnFile);

// The trimmed text of game n (counted from 1), owned by the caller (std::free);
// null when n is out of range or memory runs out.
char* readGameText(PgnFile& pgnFile, int n);

// Reads and parses game n into a new Game (freed with freeGame). 0 on success;
// -1 (game null) when n is out of range or memory runs out; -2 when a move cannot
// be read: *game then holds the moves before it and *unreadable the details.
int readGame(PgnFile& pgnFile, int n, Game*& game, UnreadableMove& unreadable);

// readGame for the batch tools: null for a number out of range or when memory runs
// out. A move that cannot be read makes the file unusable: the move and the board
// are reported, the program waits for return and ends with status -1.
Game* loadGame(PgnFile& pgnFile, int n);
