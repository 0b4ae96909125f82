// The directory lists of the tablebase options and "-e": names separated by
// "," or ";", blanks around a name dropped, blanks inside it kept.
#pragma once

#include <string>
#include <vector>

// The names of the list in their order; empty names are left out.
std::vector<std::string> splitDirectoryList(const char* list);
