/*
 * Turns the table files of the directories into packed counts of men and works out which materials
 * can be probed without leading out of the tables present. findSyzygyTableFiles filters files by
 * name and size into two sets of names; closedSyzygyMaterials converts the names to numbers, adds
 * their colour-swapped twins and keeps those whose successors are there too. syzygyMaterialOf
 * packs a position the same way, so its result compares directly with those numbers.
 */
#include "tablebase/syzygy_files.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <string_view>

#include "board/position.h"

namespace {

// The non-king kinds in the order of the table names.
constexpr std::string_view KIND_LETTERS = "QRBNP";
constexpr int KINDS = 5;
constexpr int PAWN_KIND = 4;
constexpr Piece PIECE_OF_KIND[KINDS - 1] = {QUEEN, ROOK, BISHOP, KNIGHT};

// White's counts fill bits 0 to 19 and Black's bits 20 to 39, so KQvKR is 1 + (1 << 24).
constexpr int countShift(int colour, int kind) { return 4 * (KINDS * colour + kind); }
constexpr SyzygyMaterial unitOf(int colour, int kind) { return SyzygyMaterial{1} << countShift(colour, kind); }
constexpr int countOf(SyzygyMaterial material, int colour, int kind) {
  return static_cast<int>((material >> countShift(colour, kind)) & 15);
}

// The same material with the colours exchanged.
constexpr SyzygyMaterial swappedColours(SyzygyMaterial material) {
  constexpr int HALF = 4 * KINDS;
  constexpr SyzygyMaterial LOW = (SyzygyMaterial{1} << HALF) - 1;
  return (material & LOW) << HALF | (material >> HALF & LOW);
}

// Whether a side's pieces after its king come from the queen down.
bool isSideName(std::string_view side) {
  if (side.empty() || side[0] != 'K') return false;
  std::size_t previous = 0;
  for (char piece : side.substr(1)) {
    const std::size_t kind = KIND_LETTERS.find(piece);
    // Equal kinds may follow each other, so "KRR" passes while "KPQ" does not; a second "v" or "K"
    // is no kind and fails here as well.
    if (kind == std::string_view::npos || kind < previous) return false;
    previous = kind;
  }
  return true;
}

// The tables are named with the stronger side first: more pieces, or as many
// and the first that differs stronger.
bool isMaterialName(std::string_view material) {
  const std::size_t versus = material.find('v');
  if (versus == std::string_view::npos || material.size() - 1 > 7) return false;
  const std::string_view first = material.substr(0, versus), second = material.substr(versus + 1);
  if (!isSideName(first) || !isSideName(second) || first.size() < second.size()) return false;
  if (first.size() > second.size()) return true;
  const auto [mine, theirs] = std::mismatch(first.begin(), first.end(), second.begin());
  // The lengths are equal here, so mismatch stays inside both names. "KRvKQ" is refused because R
  // comes after Q in KIND_LETTERS; equal sides such as "KRvKR" pass.
  return mine == first.end() || KIND_LETTERS.find(*mine) < KIND_LETTERS.find(*theirs);
}

// Whether the material's table and those of everything it leads to are there;
// the answers found so far are kept in known.
bool isClosed(SyzygyMaterial material, const std::set<SyzygyMaterial>& present,
              std::map<SyzygyMaterial, bool>& known) {
  if (material == 0) return true;
  if (present.count(material) == 0) return false;
  const auto found = known.find(material);
  if (found != known.end()) return found->second;
  bool closed = true;
  for (int colour = WHITE; colour <= BLACK && closed; ++colour) {
    for (int kind = 0; kind < KINDS && closed; ++kind) {
      if (countOf(material, colour, kind) == 0) continue;
      // The count is at least 1, so the subtraction cannot borrow from its neighbour. Each step
      // removes a man or turns a pawn into a piece, which is why the recursion ends.
      const SyzygyMaterial without = material - unitOf(colour, kind);
      closed = isClosed(without, present, known);
      // KPvK therefore needs KQvK, KRvK, KBvK and KNvK. A capture that promotes needs no case of
      // its own: it equals a capture followed by a promotion from the material left.
      for (int promoted = 0; kind == PAWN_KIND && promoted < PAWN_KIND && closed; ++promoted) {
        closed = isClosed(without + unitOf(colour, promoted), present, known);
      }
    }
  }
  known[material] = closed;
  return closed;
}

}  // namespace

SyzygyTableFiles findSyzygyTableFiles(const std::vector<std::string>& directories) {
  SyzygyTableFiles files;
  for (const std::string& directory : directories) {
    std::error_code error;
    // A directory that cannot be opened yields no entries and the next one is tried; names found
    // before a failed step are kept.
    for (std::filesystem::directory_iterator entry(directory, error), end; !error && entry != end;
         entry.increment(error)) {
      const std::filesystem::path& file = entry->path();
      const std::string extension = file.extension().string();
      if (extension != ".rtbw" && extension != ".rtbz") continue;
      const std::string material = file.stem().string();
      std::error_code sizeError;
      const std::uintmax_t size = std::filesystem::file_size(file, sizeError);
      // The size must leave 16 when divided by 64: 80 passes, 64 does not. An error on one file
      // skips that file alone.
      if (sizeError || size % 64 != 16 || !isMaterialName(material)) continue;
      (extension == ".rtbw" ? files.wdl : files.dtz).insert(material);
    }
  }
  return files;
}

int countSyzygyTableFiles(const SyzygyTableFiles& files) {
  int count = static_cast<int>(files.wdl.size());
  // A distance-to-zero file without its win/draw/loss partner adds 0.
  for (const std::string& material : files.dtz) count += static_cast<int>(files.wdl.count(material));
  return count;
}

SyzygyMaterial syzygyMaterialOf(const Position& position) {
  SyzygyMaterial material = 0;
  for (int colour = WHITE; colour <= BLACK; ++colour) {
    for (int kind = 0; kind < PAWN_KIND; ++kind) {
      material += static_cast<SyzygyMaterial>(pieceCount(position, pieceOf(PIECE_OF_KIND[kind], colour)))
                  << countShift(colour, kind);
    }
    material += static_cast<SyzygyMaterial>(position.numberOfPawns[colour]) << countShift(colour, PAWN_KIND);
  }
  return material;
}

SyzygyMaterial syzygyMaterialOfName(std::string_view name) {
  SyzygyMaterial material = 0;
  int colour = WHITE;
  for (char letter : name) {
    if (letter == 'v') colour = BLACK;
    const std::size_t kind = KIND_LETTERS.find(letter);
    if (kind != std::string_view::npos) material += unitOf(colour, static_cast<int>(kind));
  }
  return material;
}

int syzygyMenOf(SyzygyMaterial material) {
  int men = 2;
  for (; material != 0; material >>= 4) men += static_cast<int>(material & 15);
  return men;
}

std::vector<SyzygyMaterial> closedSyzygyMaterials(const SyzygyTableFiles& files) {
  std::set<SyzygyMaterial> present;
  for (const std::string& name : files.wdl) {
    present.insert(syzygyMaterialOfName(name));
    // Taking the queen in KQvKR leaves a black rook against a bare king, which is KRvK swapped, so
    // both forms must be in the set before isClosed runs.
    present.insert(swappedColours(syzygyMaterialOfName(name)));
  }
  std::map<SyzygyMaterial, bool> known;
  std::vector<SyzygyMaterial> closed = {0};
  for (SyzygyMaterial material : present) {
    if (isClosed(material, present, known)) closed.push_back(material);
  }
  return closed;  // a set's order: ascending
}
