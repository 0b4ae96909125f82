// Static exchange: what a capture (or any move) nets when both sides then keep
// recapturing on its target square, each with its least valuable attacker and each
// free to stop, the side moving first excepted.
#pragma once

#include "board/types.h"

// Whether the exchange the move starts is worth at least the threshold to the side
// making it, decided from only as many of its captures as it takes. The position is
// not changed.
bool staticExchangeAtLeast(const Position& position, Move move, int threshold);
