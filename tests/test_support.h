// Shared helpers for the tests: the engine's tables built once, scratch
// directories, and a context set up from a FEN.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "search/search_context.h"

// Builds the start-up tables once per test process.
void initializeEngineForTests();

// A fresh directory that is the current directory while the object lives.
class ScopedTempDirectory {
 public:
  ScopedTempDirectory();
  ~ScopedTempDirectory();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};

// A heap-allocated context with the FEN set up (contexts are too large for
// comfortable stack use in tests), as a position of Chess960 if asked.
std::unique_ptr<SearchContext> contextFromFen(const std::string& fen, bool chess960 = false);

std::string readFile(const std::filesystem::path& path);

// The squares a piece attacks through the occupancy, found by stepping out from its
// square one square at a time: the slow reference of the attack tables and tests.
Bitboard walkedAttacks(Piece piece, Square from, Bitboard occupancy);
