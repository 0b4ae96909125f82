#include "tablebase/syzygy.h"

#include <dlfcn.h>
#include <link.h>
#include <tbprobe.h>

#include <atomic>
#include <cstddef>
#include <string>

#include "base/output.h"
#include "board/bitboard.h"
#include "board/legality.h"
#include "tablebase/directory_list.h"

RelaxedAtomic<bool> syzygyAvailable{false};
RelaxedAtomic<int> syzygyLargestMen{0};

namespace {

// The library's path separator on this system.
constexpr char LIBRARY_SEPARATOR = ':';

// A stored distance to zero can be one ply shorter than the true one, so a root
// win is safe only while its distance plus the half-move clock stays below this.
constexpr unsigned SAFE_WIN_PLIES = 100;

std::atomic_flag libraryLock = ATOMIC_FLAG_INIT;

using LibraryInitialise = bool (*)(const char*);

// The library's tb_init. Gaviota's library exports a tb_init of its own, and the
// plain name is bound to whichever comes first in the link, so this one is looked
// up inside the loaded object that also holds the library's probe functions. (The
// address of a probe function cannot name that object: in an executable at a fixed
// address it is the executable's own call stub.)
int findLibraryInitialise(dl_phdr_info* info, std::size_t, void* result) {
  if (info->dlpi_name == nullptr || info->dlpi_name[0] == '\0') return 0;  // the executable
  void* handle = dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD);
  if (handle == nullptr) return 0;
  void* initialise = dlsym(handle, "tb_probe_wdl_impl") != nullptr ? dlsym(handle, "tb_init") : nullptr;
  dlclose(handle);
  if (initialise == nullptr) return 0;
  *static_cast<void**>(result) = initialise;
  return 1;
}

LibraryInitialise libraryInitialise() {
  static const LibraryInitialise initialise = [] {
    void* found = nullptr;
    dl_iterate_phdr(findLibraryInitialise, &found);
    return reinterpret_cast<LibraryInitialise>(found);
  }();
  return initialise;
}

void lockLibrary() {
  while (libraryLock.test_and_set(std::memory_order_acquire)) {
  }
}

void unlockLibrary() { libraryLock.clear(std::memory_order_release); }

// The option's list in the library's form: names trimmed of blanks at both ends,
// empty names dropped, joined by the library's separator.
std::string libraryPath(const char* list) {
  std::string path;
  for (const std::string& name : splitDirectoryList(list)) {
    if (!path.empty()) path += LIBRARY_SEPARATOR;
    path += name;
  }
  return path;
}

// The position as the library takes it: bitboards with a1 = bit 0 as ours, and an
// en-passant square (0 for none) only where a pawn of the side to move can take.
struct LibraryPosition {
  Bitboard white, black, kings, queens, rooks, bishops, knights, pawns;
  unsigned enPassant;
  bool whiteToMove;
};

LibraryPosition libraryPosition(const Position& position) {
  const Bitboard* type = position.piecesOfType;
  LibraryPosition converted{};
  converted.white = position.piecesOfColour[WHITE];
  converted.black = position.piecesOfColour[BLACK];
  converted.kings = type[WHITE_KING] | type[BLACK_KING];
  converted.queens = type[WHITE_QUEEN] | type[BLACK_QUEEN];
  converted.rooks = type[WHITE_ROOK] | type[BLACK_ROOK];
  converted.bishops = type[WHITE_BISHOP] | type[BLACK_BISHOP];
  converted.knights = type[WHITE_KNIGHT] | type[BLACK_KNIGHT];
  converted.pawns = type[WHITE_PAWN] | type[BLACK_PAWN];
  const int mover = position.activeColour;
  const Square enPassant = position.enPassantSquare;
  if (enPassant >= 0 && enPassant < 64 &&
      (bitboards.pieceAttacks[pieceOf(PAWN, mover ^ 1)][enPassant] & type[pieceOf(PAWN, mover)]) != 0) {
    converted.enPassant = static_cast<unsigned>(enPassant);
  }
  converted.whiteToMove = mover == WHITE;
  return converted;
}

// Whether the tables may be asked at all: the library stops the process on a
// position whose side to move could take the king, and holds no castling.
bool probeable(const Position& position) {
  if (!syzygyAvailable || position.castlingRights != 0) return false;
  if (position.numberOfPieces[WHITE] + position.numberOfPieces[BLACK] > syzygyLargestMen) return false;
  const int mover = position.activeColour;
  return !isSquareAttacked(position, position.kingSquare[mover ^ 1], mover, position.allPieces);
}

// The library's five results with the fifty-move rule respected.
int wdlOfLibraryResult(unsigned wdl) {
  if (wdl == TB_WIN) return SYZYGY_WIN;
  if (wdl == TB_LOSS) return SYZYGY_LOSS;
  return SYZYGY_DRAW;  // draw, cursed win, blessed loss
}

// The library's promotion codes 0..4: none, queen, rook, bishop, knight.
constexpr Piece PROMOTION_OF_LIBRARY[5] = {0, QUEEN, ROOK, BISHOP, KNIGHT};

// A move of the root probe's results in our word (castling never occurs there; en
// passant is the pawn's diagonal step in both).
Move moveOfLibraryResult(unsigned result) {
  const unsigned promotes = TB_GET_PROMOTES(result);
  return makeMoveWord(static_cast<Square>(TB_GET_FROM(result)), static_cast<Square>(TB_GET_TO(result)),
                      promotes < 5 ? PROMOTION_OF_LIBRARY[promotes] : 0);
}

}  // namespace

int initialiseSyzygy(const char* pathList) {
  const std::string path = pathList != nullptr ? libraryPath(pathList) : std::string();
  // On an empty path the library drops its tables but keeps its count of men, and
  // a probe then crashes it: it is asked again only after a load that found tables.
  syzygyAvailable = false;
  syzygyLargestMen = 0;
  const LibraryInitialise initialise = libraryInitialise();
  lockLibrary();
  const bool loaded = initialise != nullptr && initialise(path.c_str());
  const int largest = loaded && !path.empty() ? static_cast<int>(TB_LARGEST) : 0;
  unlockLibrary();
  if (path.empty()) return 0;
  if (largest <= 0) {
    logMessage("### No Syzygy tablebases found in %s ###\n", pathList);
    return -1;
  }
  syzygyLargestMen = largest;
  syzygyAvailable = true;
  return 0;
}

int probeSyzygyWdl(const Position& position) {
  if (position.halfMoveClock != 0 || !probeable(position)) return SYZYGY_NO_RESULT;
  const LibraryPosition p = libraryPosition(position);
  lockLibrary();
  const unsigned wdl = tb_probe_wdl(p.white, p.black, p.kings, p.queens, p.rooks, p.bishops, p.knights, p.pawns,
                                    0, 0, p.enPassant, p.whiteToMove);
  unlockLibrary();
  return wdl == TB_RESULT_FAILED ? SYZYGY_NO_RESULT : wdlOfLibraryResult(wdl);
}

int syzygyRootMoves(const Position& position, MoveList& rootMoves, int& verdict) {
  if (rootMoves.numberOfMoves <= 0 || !probeable(position) || !isSearchablePosition(position)) return 0;
  const LibraryPosition p = libraryPosition(position);
  const unsigned clock = static_cast<unsigned>(position.halfMoveClock);
  unsigned results[TB_MAX_MOVES];
  lockLibrary();
  const unsigned root = tb_probe_root(p.white, p.black, p.kings, p.queens, p.rooks, p.bishops, p.knights, p.pawns,
                                      clock, 0, p.enPassant, p.whiteToMove, results);
  unlockLibrary();
  if (root == TB_RESULT_FAILED) return 0;

  // Each root move's result after it, with the clock counted, and its distance to
  // the next capture or pawn move. A move the tables do not list would mean the two
  // move lists disagree: better to filter nothing then.
  int outcome[MAX_MOVES];
  unsigned distance[MAX_MOVES];
  int best = SYZYGY_LOSS;
  for (int i = 0; i < rootMoves.numberOfMoves; ++i) {
    const unsigned* result = results;
    while (*result != TB_RESULT_FAILED && !sameMove(moveOfLibraryResult(*result), rootMoves.moves[i])) ++result;
    if (*result == TB_RESULT_FAILED) return 0;
    outcome[i] = wdlOfLibraryResult(TB_GET_WDL(*result));
    distance[i] = TB_GET_DTZ(*result);
    if (outcome[i] > best) best = outcome[i];
  }

  // A win is kept by the moves whose next capture or pawn move comes safely
  // inside the fifty-move limit; when none does, by those that reach it soonest.
  unsigned winLimit = 0;
  if (best == SYZYGY_WIN) {
    unsigned nearest = ~0u;
    for (int i = 0; i < rootMoves.numberOfMoves; ++i) {
      if (outcome[i] == SYZYGY_WIN && distance[i] < nearest) nearest = distance[i];
    }
    winLimit = nearest + clock < SAFE_WIN_PLIES ? SAFE_WIN_PLIES - 1 - clock : nearest;
  }

  int kept = 0;
  for (int i = 0; i < rootMoves.numberOfMoves; ++i) {
    if (outcome[i] != best || (best == SYZYGY_WIN && distance[i] > winLimit)) continue;
    rootMoves.moves[kept++] = rootMoves.moves[i];
  }
  rootMoves.numberOfMoves = kept;
  verdict = best;
  return 1;
}
