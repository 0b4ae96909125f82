// A line of moves from a node down, as the search functions fill it.
#pragma once

#include <cstdint>

#include "board/ply_record.h"

struct PrincipalVariation {
  std::uint16_t moves[MAX_PLY_RECORDS];  // move words without ordering bits
  std::int32_t length;
};
