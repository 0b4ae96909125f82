/*
 * Gives the tests an engine started once, scratch directories, contexts from FENs, whole-file
 * reads and a slow attack generator. The start-up helper itself uses a scratch directory, and
 * contextFromFen calls it before it sets up a position. The current directory is process-wide, so
 * scratch directories must end in reverse order of creation.
 */
#include "test_support.h"

#include <fstream>
#include <random>
#include <sstream>

#include "board/fen.h"
#include "engine/startup.h"

void initializeEngineForTests() {
  // A function-local static runs its initialiser once, even when threads arrive together; later
  // calls return at once.
  static const bool initialized = [] {
    ScopedTempDirectory directory;  // start-up empties vorantis.log in the current directory
    initializeModules();
    return true;
  }();
  (void)initialized;
}

ScopedTempDirectory::ScopedTempDirectory() {
  std::random_device random;
  path_ = std::filesystem::temp_directory_path() /
          ("vorantis-test-" + std::to_string(random()) + "-" + std::to_string(random()));
  std::filesystem::create_directories(path_);
  // The old directory has to be read before the change, as the destructor returns to it.
  previous_ = std::filesystem::current_path();
  std::filesystem::current_path(path_);
}

// Leaves the directory before deleting it, since some platforms refuse to remove the current one.
// The error_code overloads keep the destructor from throwing.
ScopedTempDirectory::~ScopedTempDirectory() {
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
  std::filesystem::remove_all(path_, ignored);
}

std::unique_ptr<SearchContext> contextFromFen(const std::string& fen, bool chess960) {
  initializeEngineForTests();
  auto context = std::make_unique<SearchContext>();
  setUpFromFen(*context, fen.c_str(), chess960);
  return context;
}

// A file that cannot be opened gives an empty string, the same as an empty file. Binary mode keeps
// byte counts and offsets exact.
std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

Bitboard walkedAttacks(Piece piece, Square from, Bitboard occupancy) {
  static constexpr int STRAIGHT[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  static constexpr int DIAGONAL[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
  static constexpr int KNIGHT_JUMPS[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
  Bitboard attacks = 0;
  const auto step = [&](int files, int ranks, bool slides) {
    for (int file = fileOf(from) + files, rank = rankOf(from) + ranks; file >= 0 && file < 8 && rank >= 0 && rank < 8;
         file += files, rank += ranks) {
      // The square is added before the blocker test, so the first occupied square counts as
      // attacked: a rook on a1 with a piece on a3 gets a2 and a3 but not a4.
      attacks |= Bitboard{1} << squareAt(file, rank);
      if (!slides || (occupancy >> squareAt(file, rank) & 1) != 0) break;
    }
  };
  const Piece kind = kindOf(piece);
  if (kind == PAWN) {
    const int forward = colourOf(piece) == WHITE ? 1 : -1;
    step(-1, forward, false);
    step(1, forward, false);
  }
  if (kind == KNIGHT) {
    for (const auto& jump : KNIGHT_JUMPS) step(jump[0], jump[1], false);
  }
  if (kind == KING) {
    for (const auto& line : STRAIGHT) step(line[0], line[1], false);
    for (const auto& line : DIAGONAL) step(line[0], line[1], false);
  }
  if (kind == ROOK || kind == QUEEN) {
    for (const auto& line : STRAIGHT) step(line[0], line[1], true);
  }
  if (kind == BISHOP || kind == QUEEN) {
    for (const auto& line : DIAGONAL) step(line[0], line[1], true);
  }
  return attacks;
}
