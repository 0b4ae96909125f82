// Any bytes as a PGN file: indexed, every game read and parsed, written back, and
// the written move text read once more. The second writing must equal the first,
// and no written line may be longer than 79 characters unless it is one token.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "fuzz_support.h"
#include "tools/game.h"
#include "tools/pgn.h"

namespace {

std::string normalisedBlanks(const char* text) {
  std::string result;
  for (const char* c = text; *c != '\0'; ++c) {
    if (std::isspace(static_cast<unsigned char>(*c))) {
      if (!result.empty() && result.back() != ' ') result += ' ';
    } else {
      result += *c;
    }
  }
  if (!result.empty() && result.back() == ' ') result.pop_back();
  return result;
}

void checkLines(const char* text) {
  const char* line = text;
  while (true) {
    const char* end = std::strchr(line, '\n');
    const std::size_t length = end != nullptr ? static_cast<std::size_t>(end - line) : std::strlen(line);
    if (length > 79) {
      for (std::size_t i = 0; i < length; ++i) FUZZ_CHECK(!std::isspace(static_cast<unsigned char>(line[i])));
    }
    if (end == nullptr) return;
    line = end + 1;
  }
}

// Reads the written move text back from the game's own start position.
void checkRereading(const Game& game, const char* moveText) {
  if (game.firstMove == nullptr) {
    FUZZ_CHECK(moveText[0] == '\0');
    return;
  }
  int result = 0;
  UnreadableMove unreadable{};
  GameMove* reread = parseMoveText(moveText, game.firstMove->position, result, &unreadable);
  if (result != 0) {
    std::fprintf(stderr, "written move text does not read back at: %s\n", unreadable.text);
    std::abort();
  }
  char* again = writeMoveText(reread, "");
  if (normalisedBlanks(again) != normalisedBlanks(moveText)) {
    std::fprintf(stderr, "first:  %s\nsecond: %s\n", moveText, again);
    std::abort();
  }
  std::free(again);
  freeMoveTree(reread);
}

// The input goes to a file that has no name left on disk (so that nothing stays
// behind, whatever ends the run); the reader opens it through /proc.
const std::string& inputPath(int& descriptor) {
  static int file = -1;
  static const std::string path = [] {
    char pattern[] = "/tmp/vorantis-fuzz-XXXXXX";
    file = mkstemp(pattern);
    if (file < 0) std::abort();
    unlink(pattern);
    return "/proc/self/fd/" + std::to_string(file);
  }();
  descriptor = file;
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  initializeEngineForFuzzing();
  int descriptor = -1;
  const std::string& path = inputPath(descriptor);
  if (ftruncate(descriptor, 0) != 0) std::abort();
  if (size > 0 && pwrite(descriptor, data, size, 0) != static_cast<ssize_t>(size)) std::abort();

  PgnFile pgnFile;
  if (openPgnFile(pgnFile, path.c_str()) != 0) std::abort();
  for (int n = 0; n <= pgnFile.numberOfGames + 1; ++n) {
    Game* game = nullptr;
    UnreadableMove unreadable{};
    const int result = readGame(pgnFile, n, game, unreadable);
    if (n < 1 || n > pgnFile.numberOfGames) {
      FUZZ_CHECK(result == -1 && game == nullptr);
      continue;
    }
    FUZZ_CHECK(game != nullptr);
    for (const char* value : game->tags) FUZZ_CHECK(std::strlen(value) < TAG_VALUE_SIZE);
    if (result == -2) FUZZ_CHECK(unreadable.text >= game->moveText);

    char* written = writeGame(*game);
    char* moveText = writeMoveText(game->firstMove, "");
    checkLines(moveText);
    checkRereading(*game, moveText);
    std::free(moveText);
    std::free(written);
    freeGame(game);
  }
  closePgnFile(pgnFile);
  return 0;
}
