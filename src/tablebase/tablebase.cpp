#include "tablebase/tablebase.h"

#include <sys/mman.h>

#include <bit>
#include <cstdint>
#include <cstring>

#include "base/output.h"
#include "board/bitboard.h"
#include "tablebase/directory_list.h"
#include "tablebase/tablebase_kit.h"

RelaxedAtomic<bool> tablebasesAvailable{false};
TablebaseCache tablebaseCache{nullptr, 0};
std::atomic<int> tablebaseLock{0};

namespace {

constexpr int DEFAULT_CACHE_MEGABYTES = 4;

// The block is reserved address space the kit never touches, so it is mapped
// rather than taken from the heap: it costs no memory, and an absurd size fails
// cleanly instead of ending the process. Address space can be had far beyond
// the memory behind it, so a block larger than the machine's memory is refused
// here, as the allocation of that memory would be.
void* allocateBlock(std::size_t size) {
  if (size > physicalMemoryBytes()) return nullptr;
  void* block = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  return block == MAP_FAILED ? nullptr : block;
}

void releaseCache() {
  if (tablebaseCache.block != nullptr) munmap(tablebaseCache.block, tablebaseCache.size);
  tablebaseCache = {nullptr, 0};
}

void lockTablebases() {
  while (tablebaseLock.fetch_add(1, std::memory_order_acquire) + 1 > 1) {
    tablebaseLock.fetch_sub(1, std::memory_order_relaxed);
  }
}

void unlockTablebases() { tablebaseLock.fetch_sub(1, std::memory_order_release); }

}  // namespace

void buildProbeArguments(const Position& position, TablebaseProbeArguments& arguments) {
  static constexpr Piece KINDS[5] = {PAWN, KNIGHT, BISHOP, ROOK, QUEEN};
  std::memset(&arguments, 0, sizeof arguments);
  for (int colour = WHITE; colour <= BLACK; ++colour) {
    int* squares = colour == WHITE ? arguments.whiteSquares : arguments.blackSquares;
    for (int kind = 0; kind < 5; ++kind) {
      Bitboard pieces = position.piecesOfType[pieceOf(KINDS[kind], colour)];
      arguments.counters[5 * colour + kind] = getNumberOfSetSquares(pieces);
      for (int slot = 0; slot < 3 && pieces != 0; ++slot, pieces &= pieces - 1) {
        squares[3 * kind + slot] = std::countr_zero(pieces);
      }
    }
    squares[15] = position.kingSquare[colour];
  }

  // Only an en-passant square a pawn of the side to move can capture onto counts.
  arguments.enPassantSquare = KIT_NO_EN_PASSANT;
  const Square enPassant = position.enPassantSquare;
  if (enPassant >= 0 && enPassant < 64) {
    const int mover = position.activeColour;
    const Bitboard capturers = bitboards.pieceAttacks[pieceOf(PAWN, mover ^ 1)][enPassant] &
                               position.piecesOfType[pieceOf(PAWN, mover)];
    if (capturers != 0) arguments.enPassantSquare = enPassant;
  }
}

int initialiseTablebases(const char* directoryList) {
  const int men = kitInitialise(directoryList);
  // No directory at all switches probing off; that is no error.
  if (directoryList == nullptr || splitDirectoryList(directoryList).empty()) {
    tablebasesAvailable = false;
    return 0;
  }
  if (men > 0) {
    if (setTablebaseCacheSize(DEFAULT_CACHE_MEGABYTES) != 0) {
      kitCloseFiles();
      return -1;
    }
  } else {
    printDiagnostic("### Error while looking for tablebases in %s ###\n",
                    directoryList != nullptr ? directoryList : "");
  }
  tablebasesAvailable = men > 0;
  return men > 0 ? 0 : -1;
}

int setTablebaseCacheSize(int megabytes) {
  releaseCache();
  const std::size_t size = megabytes > 0 ? static_cast<std::size_t>(megabytes) << 20 : 0;
  void* block = size > 0 ? allocateBlock(size) : nullptr;
  if (size > 0 && block == nullptr) {
    printDiagnostic("### Could not allocate tablebase cache (%lu bytes). ###\n", static_cast<unsigned long>(size));
    return -1;
  }
  tablebaseCache = {block, size};
  if (kitSetCache(block, size) != 0) return 0;
  printDiagnostic("### Could not set tablebase cache size (%lu bytes). ###\n", static_cast<unsigned long>(size));
  releaseCache();
  return -2;
}

int probeTablebase(const Position& position) {
  TablebaseProbeArguments arguments;
  buildProbeArguments(position, arguments);

  int table = kitFindTable(arguments.counters);
  if (table == 0) return TB_NO_RESULT;
  int side = position.activeColour;
  const int* whiteSquares = arguments.whiteSquares;
  const int* blackSquares = arguments.blackSquares;
  bool exchanged = false;
  if (table < 0) {
    // The table holds the material with the colours exchanged.
    side ^= 1;
    whiteSquares = arguments.blackSquares;
    blackSquares = arguments.whiteSquares;
    exchanged = true;
    table = -table;
  }

  lockTablebases();
  if (!kitIsRegistered(table, side)) {
    unlockTablebases();
    return TB_NO_RESULT;
  }
  const std::uint64_t index = kitIndex(table, side, whiteSquares, blackSquares, arguments.enPassantSquare, exchanged);
  const int value = kitProbe(table, side, index);
  unlockTablebases();

  if (value == KIT_NO_INFORMATION) return TB_NO_RESULT;
  if (value == 0) return 0;
  if (value > 0) {
    const int moves = 32767 - value;
    return 30001 - 2 * moves;
  }
  const int moves = value + 32766;
  return 2 * moves - 30000;
}
