// The Syzygy table files in the directories of "SyzygyPath", found as the library
// finds them.
#pragma once

#include <set>
#include <string>
#include <vector>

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
