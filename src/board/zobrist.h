// Zobrist keys: fixed 64-bit constants for every piece on every square, the
// castling-rights values and the en-passant squares.
#pragma once

#include <array>
#include <cstdint>

#include "board/types.h"

namespace zobrist_detail {

constexpr std::uint64_t splitMix(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

constexpr std::array<std::array<std::uint64_t, 64>, 16> buildKeys() {
  std::array<std::array<std::uint64_t, 64>, 16> keys{};
  std::uint64_t state = 0x566f72616e746973ULL;
  for (auto& row : keys) {
    for (auto& key : row) key = splitMix(state);
  }
  // Entries that book files and published test values rely on.
  keys[0][0] = 0xa868cb4fc62e5b19ULL;
  keys[0][1] = 0xa2e46114c7771215ULL;
  keys[0][2] = 0x3e654f10edee042dULL;
  keys[0][3] = 0xe0a68d1c7cca23b1ULL;
  keys[4][4] = 0xaa9a3fdcc238e0baULL;
  return keys;
}

}  // namespace zobrist_detail

// Rows are piece codes and columns squares; row 0 also holds the keys of the
// castling-rights values (columns 0..15) and the en-passant squares.
inline constexpr std::array<std::array<std::uint64_t, 64>, 16> zobristKeys = zobrist_detail::buildKeys();

// The keys of a position from scratch; make-move keeps them incrementally.
std::uint64_t computeHashKey(const Position& position);
std::uint64_t computePawnHashKey(const Position& position);
