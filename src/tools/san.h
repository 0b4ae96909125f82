// Moves in Standard Algebraic Notation, read leniently and written in one form.
#pragma once

#include <cstddef>

#include "board/types.h"

struct SearchContext;

// Room for any text moveToSan writes, the illegal-move text included.
constexpr std::size_t SAN_TEXT_SIZE = 32;

// The move written at the start of the text (a token of at most 15 characters),
// or NO_MOVE when the text is no move in the accepted forms. Not checked for
// legality, except that among several pieces that reach the target the first
// legal one, from the highest square down, is taken.
Move parseSan(const char* text, const Position& position);

// The SAN of a move in the context's current position, with "+" or "#", or
// "(illegal move: e2-e5)" when the move is not legal there. The context's
// position is unchanged afterwards.
void moveToSan(SearchContext& context, Move move, char* output, std::size_t size);
