#include "tablebase/syzygy.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

#include "base/output.h"
#include "board/bitboard.h"
#include "board/legality.h"
#include "tablebase/directory_list.h"
#include "tablebase/syzygy_files.h"
#include "tablebase/syzygy_library.h"

RelaxedAtomic<bool> syzygyAvailable{false};
RelaxedAtomic<int> syzygyLargestMen{0};

namespace {

// "SyzygyProbeLimit" and "Syzygy50MoveRule"; the largest table loaded, which the
// limit cuts down to syzygyLargestMen.
RelaxedAtomic<int> probeLimit{SYZYGY_MOST_MEN};
RelaxedAtomic<bool> fiftyMoveRule{true};
RelaxedAtomic<int> largestLoaded{0};

void publishLargestMen() {
  syzygyLargestMen = std::min(static_cast<int>(largestLoaded), static_cast<int>(probeLimit));
  syzygyAvailable = syzygyLargestMen > 0;
}

}  // namespace

namespace {

// The library's path separator on this system.
constexpr char LIBRARY_SEPARATOR = ':';

// The library, its tables and the lock that admits one call into it at a time.
// Everything but the lock is read and written only while it is held.
struct SyzygyTables {
  std::atomic_flag lock;
  SyzygyLibrary library;
  std::string libraryFile;  // the name the library was loaded by
  int loadedMen = 0;        // the largest table probed; 0: none, no probe may reach the library
  std::vector<SyzygyMaterial> probedMaterials;  // ascending
  TbRootMoves rootMoves;    // the win/draw/loss root probe's answer
};

SyzygyTables syzygy;

void lockLibrary() {
  while (syzygy.lock.test_and_set(std::memory_order_acquire)) {
    while (syzygy.lock.test(std::memory_order_relaxed)) {
#if defined(__x86_64__) || defined(__i386__)
      __builtin_ia32_pause();
#endif
    }
  }
}

void unlockLibrary() { syzygy.lock.clear(std::memory_order_release); }

bool libraryLoaded() { return syzygy.library.initialise != nullptr; }

int menOf(const Position& position) { return position.numberOfPieces[WHITE] + position.numberOfPieces[BLACK]; }

// Whether the library may be asked about a position of the material. Called
// under the lock.
bool probedMaterial(SyzygyMaterial material, int men) {
  return men <= syzygy.loadedMen &&
         std::binary_search(syzygy.probedMaterials.begin(), syzygy.probedMaterials.end(), material);
}

// The directories in the library's form: joined by the library's separator.
std::string libraryPath(const std::vector<std::string>& directories) {
  std::string path;
  for (const std::string& name : directories) {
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
  if (menOf(position) > syzygyLargestMen) return false;
  const int mover = position.activeColour;
  return !isSquareAttacked(position, position.kingSquare[mover ^ 1], mover, position.allPieces);
}

// The library's five results, with the fifty-move rule respected unless it is
// switched off: a cursed win is a draw then, and so is a blessed loss.
int wdlOfLibraryResult(unsigned wdl) {
  if (wdl == TB_WIN || (wdl == TB_CURSED_WIN && !fiftyMoveRule)) return SYZYGY_WIN;
  if (wdl == TB_LOSS || (wdl == TB_BLESSED_LOSS && !fiftyMoveRule)) return SYZYGY_LOSS;
  return SYZYGY_DRAW;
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

// The win/draw/loss root probe ranks a move 1000 for a win, 899 for a cursed
// win, 0 for a draw, -899 for a blessed loss and -1000 for a loss.
unsigned wdlOfRootRank(int rank) {
  if (rank >= 1000) return TB_WIN;
  if (rank > 0) return TB_CURSED_WIN;
  if (rank == 0) return TB_DRAW;
  return rank > -1000 ? TB_BLESSED_LOSS : TB_LOSS;
}

// The win/draw/loss root probe's moves as results of the distance-to-zero one,
// with no distance; the list ends with TB_RESULT_FAILED. Called under the lock.
void rootMovesAsResults(const TbRootMoves& moves, unsigned* results) {
  unsigned count = 0;
  for (; count < moves.size && count + 1 < TB_MAX_MOVES; ++count) {
    const TbRootMove& move = moves.moves[count];
    unsigned result = TB_SET_WDL(0u, wdlOfRootRank(move.tbRank));
    result = TB_SET_FROM(result, TB_MOVE_FROM(move.move));
    result = TB_SET_TO(result, TB_MOVE_TO(move.move));
    results[count] = TB_SET_PROMOTES(result, TB_MOVE_PROMOTES(move.move));
  }
  results[count] = TB_RESULT_FAILED;
}

// A capture or a pawn move: the half-move clock starts afresh after it.
bool isZeroingMove(const Position& position, Move move) {
  return position.board[moveTo(move)] != NO_PIECE || kindOf(position.board[moveFrom(move)]) == PAWN;
}

}  // namespace

int initialiseSyzygy(const char* pathList, const char* libraryFile) {
  syzygyAvailable = false;
  syzygyLargestMen = 0;
  largestLoaded = 0;
  const std::vector<std::string> directories = splitDirectoryList(pathList != nullptr ? pathList : "");
  const SyzygyTableFiles files = findSyzygyTableFiles(directories);
  const int fileCount = countSyzygyTableFiles(files);
  std::vector<SyzygyMaterial> probed = closedSyzygyMaterials(files);
  std::string error;
  int loaded = 0;
  lockLibrary();
  syzygy.loadedMen = 0;
  syzygy.probedMaterials.clear();
  // Tables of another library, or an empty list: the tables loaded go.
  if (libraryLoaded() && (directories.empty() || syzygy.libraryFile != libraryFile)) {
    loadLibraryTables(syzygy.library, "");
    if (syzygy.libraryFile != libraryFile) syzygy.library = SyzygyLibrary();
  }
  const bool opened = directories.empty() || libraryLoaded() ||
                      openSyzygyLibrary(syzygy.library, libraryFile, error) == 0;
  if (opened && !directories.empty()) {
    syzygy.libraryFile = libraryFile;
    loaded = loadLibraryTables(syzygy.library, fileCount > 0 ? libraryPath(directories) : std::string());
    if (loaded > 0) {
      for (SyzygyMaterial material : probed) syzygy.loadedMen = std::max(syzygy.loadedMen, syzygyMenOf(material));
      syzygy.loadedMen = std::min(syzygy.loadedMen, loaded);
      syzygy.probedMaterials = probed;
    }
  }
  const int largest = syzygy.loadedMen;
  unlockLibrary();
  if (directories.empty()) return 0;
  if (!opened) {
    logMessage("### The Syzygy library %s could not be loaded: %s ###\n", libraryFile, error.c_str());
    return SYZYGY_NO_LIBRARY;
  }
  if (loaded <= 0) {
    logMessage("### No Syzygy tablebases found in %s ###\n", pathList);
    return SYZYGY_NONE_FOUND;
  }
  const auto unprobed = std::count_if(files.wdl.begin(), files.wdl.end(), [&](const std::string& name) {
    return !std::binary_search(probed.begin(), probed.end(), syzygyMaterialOfName(name));
  });
  if (unprobed > 0) {
    logMessage("### %d Syzygy tables are not probed: tables of the endings they lead to are missing ###\n",
               static_cast<int>(unprobed));
  }
  largestLoaded = largest;
  publishLargestMen();
  return fileCount;
}

void setSyzygyLimits(int mostMen, bool respectFiftyMoveRule) {
  probeLimit = std::clamp(mostMen, 0, SYZYGY_MOST_MEN);
  fiftyMoveRule = respectFiftyMoveRule;
  publishLargestMen();
}

int probeSyzygyWdl(const Position& position) {
  if (position.halfMoveClock != 0 || !probeable(position)) return SYZYGY_NO_RESULT;
  const LibraryPosition p = libraryPosition(position);
  const SyzygyMaterial material = syzygyMaterialOf(position);
  lockLibrary();
  const unsigned wdl = probedMaterial(material, menOf(position))
                           ? syzygy.library.probeWdl(p.white, p.black, p.kings, p.queens, p.rooks, p.bishops,
                                                     p.knights, p.pawns, p.enPassant, p.whiteToMove)
                           : TB_RESULT_FAILED;
  unlockLibrary();
  return wdl == TB_RESULT_FAILED ? SYZYGY_NO_RESULT : wdlOfLibraryResult(wdl);
}

int syzygyRootMoves(const Position& position, MoveList& rootMoves, int& verdict, SyzygyRootOrder* order) {
  if (rootMoves.numberOfMoves <= 0 || !probeable(position) || !isSearchablePosition(position)) return 0;
  const LibraryPosition p = libraryPosition(position);
  // Without the fifty-move rule no clock spoils a win.
  const unsigned clock = fiftyMoveRule ? static_cast<unsigned>(position.halfMoveClock) : 0;
  const SyzygyMaterial material = syzygyMaterialOf(position);
  unsigned results[TB_MAX_MOVES];
  bool answered = false, distances = false;
  lockLibrary();
  if (probedMaterial(material, menOf(position))) {
    distances = syzygy.library.probeRoot(p.white, p.black, p.kings, p.queens, p.rooks, p.bishops, p.knights,
                                         p.pawns, clock, p.enPassant, p.whiteToMove, results) != TB_RESULT_FAILED;
    answered = distances;
    // Without the distance-to-zero file the win/draw/loss files answer alone.
    if (!answered && syzygy.library.probeRootWdl(p.white, p.black, p.kings, p.queens, p.rooks, p.bishops,
                                                 p.knights, p.pawns, clock, 0, p.enPassant, p.whiteToMove,
                                                 fiftyMoveRule, &syzygy.rootMoves) != 0) {
      rootMovesAsResults(syzygy.rootMoves, results);
      answered = true;
    }
  }
  unlockLibrary();
  if (!answered) return 0;

  // Each root move's result after it, with the clock counted where the distances
  // are known, and its distance to the next capture or pawn move. A move the
  // tables do not list would mean the two move lists disagree: better to filter
  // nothing then.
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

  // A win is kept by the moves that reach the next capture, pawn move or mate
  // soonest: each of them brings it nearer, so the conversion never runs into
  // the fifty-move rule and leaves the search no slower way to it. Without the
  // distances the nearest the tables can tell are the winning captures and pawn
  // moves themselves (their distance is 1), where there are any.
  unsigned nearest = ~0u;
  if (best == SYZYGY_WIN) {
    for (int i = 0; i < rootMoves.numberOfMoves; ++i) {
      if (!distances) distance[i] = isZeroingMove(position, rootMoves.moves[i]) ? 1 : ~0u;
      if (outcome[i] == SYZYGY_WIN && distance[i] < nearest) nearest = distance[i];
    }
  }

  const auto keeps = [&](int i) { return outcome[i] == best && (best != SYZYGY_WIN || distance[i] <= nearest); };
  verdict = best;
  if (order == nullptr) {
    int kept = 0;
    for (int i = 0; i < rootMoves.numberOfMoves; ++i) {
      if (keeps(i)) rootMoves.moves[kept++] = rootMoves.moves[i];
    }
    rootMoves.numberOfMoves = kept;
    return 1;
  }

  // The kept moves, then the rest by verdict: a stable reordering in four groups.
  Move ordered[MAX_MOVES];
  int placed = 0;
  for (int group = SYZYGY_WIN + 1; group >= SYZYGY_LOSS; --group) {
    for (int i = 0; i < rootMoves.numberOfMoves; ++i) {
      if (group > SYZYGY_WIN ? !keeps(i) : keeps(i) || outcome[i] != group) continue;
      order->verdict[placed] = outcome[i];
      ordered[placed++] = rootMoves.moves[i];
    }
    if (group > SYZYGY_WIN) order->keptCount = placed;
  }
  for (int i = 0; i < placed; ++i) rootMoves.moves[i] = ordered[i];
  return 1;
}
