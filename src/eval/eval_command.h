// The "eval" command: the static evaluation of a position with its terms.
#pragma once

#include "board/types.h"

// Prints the terms as "info string eval ..." lines and, last, exactly
// "info string eval <score>": the score for the side to move, in centipawns,
// with no window and freshly emptied tables.
void runEvalCommand(const Position& position);
