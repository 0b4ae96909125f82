// A line of moves from a node down, as the search functions fill it.
#pragma once

#include <cstdint>

// Ply records per context (plies 0..65), and so the longest variation.
constexpr int MAX_PLY_RECORDS = 66;

struct PrincipalVariation {
  std::uint16_t moves[MAX_PLY_RECORDS];  // move words without ordering bits
  std::int32_t length;
};
