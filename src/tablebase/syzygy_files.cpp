#include "tablebase/syzygy_files.h"

#include <algorithm>
#include <filesystem>
#include <string_view>

namespace {

// The non-king kinds in the order of the table names.
constexpr std::string_view KIND_LETTERS = "QRBNP";

// Whether a side's pieces after its king come from the queen down.
bool isSideName(std::string_view side) {
  if (side.empty() || side[0] != 'K') return false;
  std::size_t previous = 0;
  for (char piece : side.substr(1)) {
    const std::size_t kind = KIND_LETTERS.find(piece);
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
  return mine == first.end() || KIND_LETTERS.find(*mine) < KIND_LETTERS.find(*theirs);
}

}  // namespace

SyzygyTableFiles findSyzygyTableFiles(const std::vector<std::string>& directories) {
  SyzygyTableFiles files;
  for (const std::string& directory : directories) {
    std::error_code error;
    for (std::filesystem::directory_iterator entry(directory, error), end; !error && entry != end;
         entry.increment(error)) {
      const std::filesystem::path& file = entry->path();
      const std::string extension = file.extension().string();
      if (extension != ".rtbw" && extension != ".rtbz") continue;
      const std::string material = file.stem().string();
      std::error_code sizeError;
      const std::uintmax_t size = std::filesystem::file_size(file, sizeError);
      if (sizeError || size % 64 != 16 || !isMaterialName(material)) continue;
      (extension == ".rtbw" ? files.wdl : files.dtz).insert(material);
    }
  }
  return files;
}

int countSyzygyTableFiles(const SyzygyTableFiles& files) {
  int count = static_cast<int>(files.wdl.size());
  for (const std::string& material : files.dtz) count += static_cast<int>(files.wdl.count(material));
  return count;
}
