// The Syzygy table files in the directories of "SyzygyPath", found as the library
// finds them, and the materials whose tables the search may ask.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "board/types.h"

// The tables of the directories by material name ("KQvKR"): those with a
// win/draw/loss file (".rtbw") and those with a distance-to-zero file (".rtbz").
// A file counts when its name is a table's (for each side a king and its other
// pieces from the queen down, "v" between them, the stronger side first, at most
// seven men) and its size is that of a whole table: the library reads no other.
struct SyzygyTableFiles {
  std::set<std::string> wdl, dtz;
};

SyzygyTableFiles findSyzygyTableFiles(const std::vector<std::string>& directories);

// The files the library reads: the library loads a table where its win/draw/loss
// file is found, and its distance-to-zero file along with it.
int countSyzygyTableFiles(const SyzygyTableFiles& files);

// The count of queens, rooks, bishops, knights and pawns of both colours, four
// bits each; the kings alone are 0.
using SyzygyMaterial = std::uint64_t;

SyzygyMaterial syzygyMaterialOf(const Position& position);
// The material of a table's name, the side before the "v" as White.
SyzygyMaterial syzygyMaterialOfName(std::string_view name);
// The men of a material, kings included.
int syzygyMenOf(SyzygyMaterial material);

// The materials, with either colour as White, whose win/draw/loss table is there
// and so is that of every material a capture or a promotion leads to, down to
// the bare kings (a draw the library knows without a file, always included); in
// ascending order.
// Only those are probed: a win the tables report scores above any evaluation,
// so a table whose conversion led into material without tables would keep the
// search from converting.
std::vector<SyzygyMaterial> closedSyzygyMaterials(const SyzygyTableFiles& files);
