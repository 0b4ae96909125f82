// Moves in coordinate notation, as the protocol and perft write them: from-square,
// to-square and a lower-case promotion letter (e2e4, e7e8q).
#pragma once

#include <string>
#include <string_view>

#include "board/types.h"

// A move word from coordinate text; the promotion letter may be of either case.
// NO_MOVE when the token is not coordinate text.
Move parseCoordinateMove(std::string_view token);

std::string formatMove(Move move);
