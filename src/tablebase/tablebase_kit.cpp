/*
 * Registers Gaviota table files and answers probes from them. kitInitialise scans the directories,
 * settles on one compression scheme, stores the tables sorted by material in the shared state and
 * opens the library. A probe then goes from counters to a table number (kitFindTable), from
 * squares to a packed index (kitIndex), and from that index back to squares and on to the library
 * (kitProbe). A table number holds just until the next registration. The state has no lock of its
 * own; probeTablebase holds one across kitIsRegistered, kitIndex and kitProbe.
 */
#include "tablebase/tablebase_kit.h"

#include <gtb-probe.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "tablebase/directory_list.h"

namespace {

// Gaviota reads tables of up to five men.
constexpr int MAXIMUM_MEN = 5;
constexpr int NO_SCHEME = -1;
constexpr std::size_t DEFAULT_CACHE_BYTES = std::size_t{4} << 20;

// The counters' kinds in their order, with Gaviota's codes and file-name letters.
constexpr int KINDS = 5;  // pawns, knights, bishops, rooks, queens
constexpr unsigned char GAVIOTA_PIECE[KINDS] = {tb_PAWN, tb_KNIGHT, tb_BISHOP, tb_ROOK, tb_QUEEN};
constexpr char NAME_LETTER[KINDS] = {'p', 'n', 'b', 'r', 'q'};

struct RegisteredTable {
  std::uint32_t materialKey;
  // White's five kinds come first, then Black's: kqkr has counters[4] and counters[8] at 1.
  int counters[10];
  int men;  // kings included
};

struct KitState {
  std::vector<RegisteredTable> tables;  // sorted by materialKey
  const char** gaviotaPaths = nullptr;
  bool gaviotaOpen = false;
  // Outlives kitCloseFiles, so a new registration starts with the size last accepted.
  std::size_t cacheBytes = DEFAULT_CACHE_BYTES;
};

KitState kit;

// Three bits per counter: no table has eight men of a kind.
bool materialKey(const int counters[10], std::uint32_t& key) {
  key = 0;
  for (int i = 0; i < 10; ++i) {
    // Eight or more would spill into the next counter's bits and pass for another material. Ten
    // counters take 30 of the key's 32 bits.
    if (counters[i] < 0 || counters[i] > 7) return false;
    key |= static_cast<std::uint32_t>(counters[i]) << (3 * i);
  }
  return true;
}

int kindOfLetter(char letter) {
  for (int kind = 0; kind < KINDS; ++kind) {
    if (NAME_LETTER[kind] == letter) return kind;
  }
  return -1;
}

// "kqkr.gtb.cp4" -> counters and scheme 4; "krk.gtb" -> scheme 0 (uncompressed).
// Only the names Gaviota itself opens qualify: lower case, each side's pieces
// from the queen down to the pawn.
bool parseTableFileName(const std::string& name, RegisteredTable& table, int& scheme) {
  const std::size_t dot = name.find('.');
  if (dot == std::string::npos) return false;
  const std::string suffix = name.substr(dot);
  if (suffix == ".gtb") {
    scheme = tb_UNCOMPRESSED;
  } else if (suffix.size() == 8 && suffix.compare(0, 7, ".gtb.cp") == 0 && suffix[7] >= '1' &&
             suffix[7] <= '4') {
    scheme = suffix[7] - '0';
  } else {
    return false;
  }
  const std::string material = name.substr(0, dot);
  if (material.size() < 2 || material[0] != 'k') return false;
  const std::size_t secondKing = material.find('k', 1);
  if (secondKing == std::string::npos) return false;
  std::memset(table.counters, 0, sizeof table.counters);
  for (int colour = 0; colour < 2; ++colour) {
    const std::size_t begin = colour == 0 ? 1 : secondKing + 1;
    const std::size_t end = colour == 0 ? secondKing : material.size();
    // One above the queen's 4, so a side's first piece is accepted; after that, a higher kind than
    // the one before refuses the name, as in "krqk".
    int previousKind = KINDS;
    for (std::size_t i = begin; i < end; ++i) {
      const int kind = kindOfLetter(material[i]);
      if (kind < 0 || kind > previousKind) return false;
      previousKind = kind;
      ++table.counters[5 * colour + kind];
    }
  }
  table.men = static_cast<int>(material.size());
  if (table.men < 3 || table.men > MAXIMUM_MEN) return false;
  // Gaviota names the stronger side first: more pieces, or as many and the
  // first difference in White's favour.
  const std::string white = material.substr(1, secondKing - 1);
  const std::string black = material.substr(secondKing + 1);
  if (white.size() < black.size()) return false;
  if (white.size() == black.size()) {
    for (std::size_t i = 0; i < white.size(); ++i) {
      if (white[i] == black[i]) continue;
      // Kinds rise from pawn 0 to queen 4, so "krkq" (3 against 4) is refused, while "krkr" runs
      // through the loop and is accepted.
      if (kindOfLetter(white[i]) < kindOfLetter(black[i])) return false;
      break;
    }
  }
  return materialKey(table.counters, table.materialKey);
}

struct FoundFile {
  std::size_t directory;  // place in the list
  RegisteredTable table;
  int scheme;
};


void scanDirectory(const std::string& directory, std::size_t place, std::vector<FoundFile>& found) {
  std::error_code error;
  std::filesystem::directory_iterator entries(directory, error);
  if (error) return;
  for (const std::filesystem::directory_iterator end; entries != end; entries.increment(error)) {
    if (error) return;
    std::error_code typeError;
    // The check has its own error code, so one unreadable entry is passed over without ending the
    // scan.
    if (!entries->is_regular_file(typeError)) continue;
    FoundFile file{place, {}, NO_SCHEME};
    if (parseTableFileName(entries->path().filename().string(), file.table, file.scheme)) {
      found.push_back(file);
    }
  }
}

// The scheme most used in the first directory holding tables; a tie goes to the
// higher number (scheme 4 is Gaviota's default).
int chooseScheme(const std::vector<FoundFile>& found) {
  if (found.empty()) return NO_SCHEME;
  std::size_t firstDirectory = found.front().directory;
  for (const FoundFile& file : found) firstDirectory = std::min(firstDirectory, file.directory);
  int uses[5] = {};
  for (const FoundFile& file : found) {
    if (file.directory == firstDirectory) ++uses[file.scheme];
  }
  int best = 0;
  for (int scheme = 1; scheme < 5; ++scheme) {
    // Counts of 3 for both scheme 2 and scheme 4 give 4. The first directory holds at least one
    // found file, so the winner's count is above 0.
    if (uses[scheme] >= uses[best]) best = scheme;
  }
  return best;
}

const RegisteredTable* tableOf(int table) {
  if (table < 1 || static_cast<std::size_t>(table) > kit.tables.size()) return nullptr;
  return &kit.tables[static_cast<std::size_t>(table) - 1];
}

int findKey(std::uint32_t key) {
  const auto place = std::lower_bound(kit.tables.begin(), kit.tables.end(), key,
                                      [](const RegisteredTable& table, std::uint32_t value) {
                                        return table.materialKey < value;
                                      });
  if (place == kit.tables.end() || place->materialKey != key) return 0;
  // Numbers start at 1, which leaves 0 for "none" and the sign for exchanged colours.
  return static_cast<int>(place - kit.tables.begin()) + 1;
}

}  // namespace

std::size_t physicalMemoryBytes() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || pageSize <= 0) return SIZE_MAX;
  return static_cast<std::size_t>(pages) * static_cast<std::size_t>(pageSize);
}

int kitInitialise(const char* directoryList) {
  // Closing first means that the early returns below leave an empty kit, even after an earlier
  // call that succeeded.
  kitCloseFiles();
  if (directoryList == nullptr) return 0;

  const std::vector<std::string> directories = splitDirectoryList(directoryList);
  std::vector<FoundFile> found;
  for (std::size_t place = 0; place < directories.size(); ++place) {
    scanDirectory(directories[place], place, found);
  }
  const int scheme = chooseScheme(found);
  if (scheme == NO_SCHEME) return 0;

  std::vector<bool> directoryUsed(directories.size(), false);
  for (const FoundFile& file : found) {
    // The library is opened with a single scheme, so a table found in another one is left out,
    // even where no other file has its material.
    if (file.scheme != scheme) continue;
    directoryUsed[file.directory] = true;
    kit.tables.push_back(file.table);
  }
  std::sort(kit.tables.begin(), kit.tables.end(),
            [](const RegisteredTable& a, const RegisteredTable& b) { return a.materialKey < b.materialKey; });
  // unique merges neighbours alone, so the sort must come before it. The same table in two
  // directories then takes one number.
  kit.tables.erase(std::unique(kit.tables.begin(), kit.tables.end(),
                               [](const RegisteredTable& a, const RegisteredTable& b) {
                                 return a.materialKey == b.materialKey;
                               }),
                   kit.tables.end());

  kit.gaviotaPaths = tbpaths_init();
  for (std::size_t place = 0; place < directories.size(); ++place) {
    // Once adding a path fails the pointer stays null, and the check after the loop gives up the
    // whole registration.
    if (directoryUsed[place] && kit.gaviotaPaths != nullptr) {
      kit.gaviotaPaths = tbpaths_add(kit.gaviotaPaths, directories[place].c_str());
    }
  }
  if (kit.gaviotaPaths == nullptr) {
    kitCloseFiles();
    return 0;
  }
  tb_init(0, scheme, kit.gaviotaPaths);  // verbosity 0: Gaviota prints nothing
  // Success is read from tb_is_initialized; on failure the tables are cleared too, so kitFindTable
  // finds none.
  kit.gaviotaOpen = tb_is_initialized() != 0;
  if (!kit.gaviotaOpen) {
    kitCloseFiles();
    return 0;
  }
  // A fresh cache: blocks of an earlier registration may come from other files.
  tbcache_restart(kit.cacheBytes, 0);

  int largest = 0;
  for (const RegisteredTable& table : kit.tables) largest = std::max(largest, table.men);
  return largest;
}

int kitSetCache(void* block, std::size_t size) {
  // The block is checked for null and not otherwise used: the library allocates its own cache, so
  // the size is what matters. Returns 1 when the size is accepted, 0 when it is refused.
  if (block == nullptr || size < KIT_MINIMUM_CACHE_BYTES || size > physicalMemoryBytes()) return 0;
  const std::size_t previous = kit.cacheBytes;
  kit.cacheBytes = size;
  if (!kit.gaviotaOpen) return 1;  // taken into use by the next registration
  // Gaviota's restart answers success even when its allocation failed; only
  // tbcache_is_on tells. A probe without a cache marks the table as missing
  // until the next registration, so the old size is put back.
  tbcache_restart(size, 0);
  if (tbcache_is_on()) return 1;
  kit.cacheBytes = previous;
  tbcache_restart(previous, 0);
  return 0;
}

// Works in any state, also half-way through kitInitialise: a library that was not opened and a
// path list that was not made are skipped.
void kitCloseFiles() {
  if (kit.gaviotaOpen) tb_done();
  kit.gaviotaOpen = false;
  if (kit.gaviotaPaths != nullptr) kit.gaviotaPaths = tbpaths_done(kit.gaviotaPaths);
  kit.gaviotaPaths = nullptr;
  kit.tables.clear();
}

int kitFindTable(const int counters[10]) {
  std::uint32_t key;
  if (!materialKey(counters, key)) return 0;
  if (const int table = findKey(key)) return table;
  int exchanged[10];
  for (int i = 0; i < 5; ++i) {
    exchanged[i] = counters[i + 5];
    exchanged[i + 5] = counters[i];
  }
  // White's rook against Black's queen has no direct match; exchanged it becomes kqkr, and the
  // number comes back negative. The same counters passed the range check above, so this call
  // cannot fail.
  materialKey(exchanged, key);
  return -findKey(key);
}

bool kitIsRegistered(int table, int side) {
  return kit.gaviotaOpen && tableOf(table) != nullptr && (side == 0 || side == 1);
}

// The low 7 bits hold the en-passant square or the value for none; from bit 7 on come 6 bits a
// man: White's pieces, White's king, then Black's in the same way. Five men end at bit 36.
// kitProbe must unpack in exactly this order.
std::uint64_t kitIndex(int table, int side, const int whiteSquares[16], const int blackSquares[16],
                       int enPassantSquare, bool exchanged) {
  (void)side;
  const RegisteredTable* entry = tableOf(table);
  if (entry == nullptr) return 0;
  // Exchanging the colours also mirrors the board: 56 flips the three rank bits, so square 20
  // becomes 44 on the same file.
  const int flip = exchanged ? 56 : 0;
  std::uint64_t index = KIT_NO_EN_PASSANT;
  if (enPassantSquare >= 0 && enPassantSquare < 64) index = static_cast<std::uint64_t>(enPassantSquare ^ flip);
  int shift = 7;
  const auto pack = [&](int square) {
    index |= static_cast<std::uint64_t>((square & 63) ^ flip) << shift;
    shift += 6;
  };
  for (int colour = 0; colour < 2; ++colour) {
    const int* squares = colour == 0 ? whiteSquares : blackSquares;
    for (int kind = 0; kind < KINDS; ++kind) {
      const int count = std::min(entry->counters[5 * colour + kind], 3);
      for (int slot = 0; slot < count; ++slot) pack(squares[3 * kind + slot]);
    }
    pack(squares[15]);
  }
  return index;
}

int kitProbe(int table, int side, std::uint64_t index) {
  const RegisteredTable* entry = tableOf(table);
  if (entry == nullptr || !kit.gaviotaOpen || !tbcache_is_on() || (side != 0 && side != 1)) {
    return KIT_NO_INFORMATION;
  }

  // Unpack in kitIndex's order; Gaviota wants each king first in its list.
  unsigned squares[2][8];
  unsigned char pieces[2][8];
  std::uint64_t occupied = 0;
  int shift = 7;
  for (int colour = 0; colour < 2; ++colour) {
    // Slot 0 is left free for the king, whose square comes last in the index.
    int count = 1;
    for (int kind = 0; kind < KINDS; ++kind) {
      const int men = std::min(entry->counters[5 * colour + kind], 3);
      for (int slot = 0; slot < men; ++slot) {
        squares[colour][count] = static_cast<unsigned>((index >> shift) & 63);
        pieces[colour][count++] = GAVIOTA_PIECE[kind];
        shift += 6;
      }
    }
    squares[colour][0] = static_cast<unsigned>((index >> shift) & 63);
    pieces[colour][0] = tb_KING;
    shift += 6;
    squares[colour][count] = tb_NOSQUARE;
    pieces[colour][count] = tb_NOPIECE;
    for (int i = 0; i < count; ++i) {
      const std::uint64_t bit = std::uint64_t{1} << squares[colour][i];
      // Two men on one square cannot be looked up; an index of 0 ends here too.
      if (occupied & bit) return KIT_NO_INFORMATION;
      occupied |= bit;
    }
  }
  const unsigned enPassant = static_cast<unsigned>(index & 127);

  unsigned info = tb_UNKNOWN;
  unsigned plies = 0;
  const int found =
      tb_probe_hard(static_cast<unsigned>(side), enPassant < 64 ? enPassant : static_cast<unsigned>(tb_NOSQUARE),
                    tb_NOCASTLE, squares[0], squares[1], pieces[0], pieces[1], &info, &plies);
  if (!found) return KIT_NO_INFORMATION;
  if (info == tb_DRAW) return 0;
  if (info != tb_WMATE && info != tb_BMATE) return KIT_NO_INFORMATION;

  // Gaviota counts plies to mate: odd when the side to move mates, even when it
  // is mated (0: mated now).
  const bool sideToMoveWins = (info == tb_WMATE) == (side == 0);
  if (sideToMoveWins) {
    // 3 plies are 2 moves and give 32765, from which probeTablebase makes 29997. The clamp keeps
    // the value between 1 and 32766, apart from the draw's 0.
    const int moves = std::clamp(static_cast<int>((plies + 1) / 2), 1, 32766);
    return 32767 - moves;
  }
  const int moves = std::min(static_cast<int>(plies / 2), 32765);
  // Mated now gives -32766, 4 plies give -32764. The cap of 32765 keeps the result at -1 or below,
  // again apart from the draw.
  return -32766 + moves;
}
