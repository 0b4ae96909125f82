// Draw scaling: material configurations in which the stronger side cannot or can
// hardly win. The final score is multiplied by the factor and divided by 16.
#pragma once

#include "board/types.h"

// 0 (dead draw) .. 16 (unchanged) for the given strong side.
int endgameScale(const Position& position, int strongSide);

// Each side has exactly one bishop and the two stand on squares of different colours.
bool hasOppositeColouredBishops(const Position& position);
