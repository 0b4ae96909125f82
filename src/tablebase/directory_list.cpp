/*
 * Gathers characters into one buffer, which is trimmed and stored at each separator.
 */
#include "tablebase/directory_list.h"

std::vector<std::string> splitDirectoryList(const char* list) {
  std::vector<std::string> directories;
  std::string current;
  const auto finish = [&] {
    const std::size_t first = current.find_first_not_of(" \t");
    if (first != std::string::npos) {
      const std::size_t last = current.find_last_not_of(" \t");
      directories.push_back(current.substr(first, last - first + 1));
    }
    current.clear();
  };
  for (const char* c = list; *c != '\0'; ++c) {
    if (*c == ',' || *c == ';') {
      finish();
    } else {
      current += *c;
    }
  }
  // No separator need follow the last name: without this call "a;b" would give only "a".
  finish();
  return directories;
}
