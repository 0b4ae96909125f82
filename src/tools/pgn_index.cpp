/*
 * Scans a PGN file once to note where its games begin, then fetches single games by seeking to
 * them. openPgnFile fills the record, readGameText cuts out the bytes between two neighbouring
 * offsets, and readGame and loadGame build on that text. They share the record's one FILE, whose
 * read position moves as games are read.
 */
#include "tools/pgn_index.h"

#include <climits>
#include <cstdlib>
#include <new>
#include <sys/types.h>

#include "base/output.h"
#include "board/board_text.h"
#include "tools/game.h"
#include "tools/pgn_reader.h"
#include "tools/text.h"

namespace {

constexpr std::int32_t INDEX_STEP = 1024;
constexpr std::size_t BLOCK_SIZE = 8192;

// Makes room for one more game while keeping a free entry for the closing offset.
// False when the index cannot grow; the games found so far stay indexed.
bool reserveIndexEntry(PgnFile& pgnFile) {
  // With 1024 entries, games are added freely up to number 1022; the next one grows the array to
  // 2048. If that fails, the closing offset still fits.
  if (pgnFile.capacity - pgnFile.numberOfGames > 2) return true;
  if (pgnFile.capacity > INT32_MAX - INDEX_STEP) return false;
  const std::int32_t capacity = pgnFile.capacity + INDEX_STEP;
  auto* grown = static_cast<std::int64_t*>(
      std::realloc(pgnFile.offsets, static_cast<std::size_t>(capacity) * sizeof(std::int64_t)));
  // realloc leaves the old block valid on failure, so the record keeps its pointer until the new
  // one is known.
  if (grown == nullptr) return false;
  pgnFile.offsets = grown;
  pgnFile.capacity = capacity;
  return true;
}

// A game starts at a "[" that begins the file or follows an empty line outside
// comments. The state counts the line feeds since the last other character (up to
// 2); 3 and above mean inside a comment.
void indexGames(PgnFile& pgnFile) {
  unsigned char block[BLOCK_SIZE];
  int state = 2;
  bool full = false;
  std::int64_t offset = 0;
  std::size_t length = 0;
  while ((length = std::fread(block, 1, sizeof block, pgnFile.file)) > 0) {
    for (std::size_t i = 0; i < length; ++i, ++offset) {
      switch (block[i]) {
        case '\n':
          if (state < 2) ++state;
          break;
        // Carriage returns and blanks leave the count alone, so "\r\n\r\n" reaches 2 just as
        // "\n\n" does.
        case '\r':
        case ' ':
          break;
        case '{':
          state = state > 2 ? state + 1 : 3;
          break;
        case '}':
          state = state > 3 ? state - 1 : 0;
          break;
        case '[':
          if (state == 2) {
            if (!full && reserveIndexEntry(pgnFile)) {
              pgnFile.offsets[pgnFile.numberOfGames++] = offset;
            } else {
              full = true;
            }
            state = 0;
            break;
          }
          // A game's second tag line comes here: one line feed made the state 1, so its "[" starts
          // no game.
          [[fallthrough]];
        default:
          if (state != 3) state = 0;
          break;
      }
    }
  }
  pgnFile.offsets[pgnFile.numberOfGames] = offset + 1;
}

}  // namespace

int openPgnFile(PgnFile& pgnFile, const char* path) {
  // The old contents are dropped without being released, so a record in use must go through
  // closePgnFile first.
  pgnFile = PgnFile{};
  pgnFile.offsets = static_cast<std::int64_t*>(std::malloc(INDEX_STEP * sizeof(std::int64_t)));
  if (pgnFile.offsets == nullptr) return -1;
  pgnFile.capacity = INDEX_STEP;
  pgnFile.file = std::fopen(path, "rb");
  if (pgnFile.file == nullptr) {
    closePgnFile(pgnFile);
    return -1;
  }
  indexGames(pgnFile);
  return 0;
}

void closePgnFile(PgnFile& pgnFile) {
  std::free(pgnFile.offsets);
  if (pgnFile.file != nullptr) std::fclose(pgnFile.file);
  pgnFile = PgnFile{};
}

char* readGameText(PgnFile& pgnFile, int n) {
  if (pgnFile.file == nullptr || n < 1 || n > pgnFile.numberOfGames) return nullptr;
  const std::int64_t start = pgnFile.offsets[n - 1];
  const std::int64_t length = pgnFile.offsets[n] - start;
  if (length < 1 || static_cast<std::uint64_t>(length) > SIZE_MAX) return nullptr;
  char* text = static_cast<char*>(std::malloc(static_cast<std::size_t>(length)));
  if (text == nullptr) return nullptr;
  std::size_t read = 0;
  if (fseeko(pgnFile.file, static_cast<off_t>(start), SEEK_SET) == 0) {
    // Offsets 0 and 100 give a 100-byte buffer and 99 bytes read: the byte left out is the blank
    // or line break before the next "[", and the terminator takes its room. The closing offset is
    // the file size + 1, so the last game loses nothing.
    read = std::fread(text, 1, static_cast<std::size_t>(length - 1), pgnFile.file);
  }
  text[read] = '\0';
  trimText(text);
  return text;
}

int readGame(PgnFile& pgnFile, int n, Game*& game, UnreadableMove& unreadable) {
  game = nullptr;
  char* text = readGameText(pgnFile, n);
  if (text == nullptr) return -1;
  game = new (std::nothrow) Game;
  if (game == nullptr) {
    std::free(text);
    return -1;
  }
  const int result = parseGame(text, *game, &unreadable);
  // unreadable.text points into the game's own moveText, not into this buffer, so it stays valid
  // only while the game does.
  std::free(text);
  return result == 0 ? 0 : -2;
}

Game* loadGame(PgnFile& pgnFile, int n) {
  Game* game = nullptr;
  UnreadableMove unreadable{};
  if (readGame(pgnFile, n, game, unreadable) != -2) return game;
  printDiagnostic("### Illegal move: %s\n", unreadable.text);
  char move[16];
  formatMoveWithDash(unreadable.move, move, sizeof move);
  printDiagnostic("%s (%d)\n", move, static_cast<int>(unreadable.move >> 16));
  logBoard(unreadable.position);
  haltForReturn();
  std::exit(-1);
}
