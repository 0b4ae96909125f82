// Text routines of the command loop: command words, keywords, tokens and numbers.
// All work on lines of any length.
#pragma once

#include <string>
#include <string_view>

#include "board/move_text.h"
#include "board/types.h"

// Trimmed copy of the line up to its first white space outside braces.
std::string commandWord(std::string_view line);

// Position of the first occurrence of the word that stands alone (at the start or
// after white space, and at the end or before white space); npos if none.
std::size_t findKeyword(std::string_view line, std::string_view word);

// The run of non-blank characters after any white space at the cursor; the cursor
// moves past it.
std::string nextToken(std::string_view line, std::size_t& cursor);

// The number after the keyword (0 for a token that is not a number), or the default.
int keywordNumber(std::string_view line, std::string_view word, int defaultValue);

// A decimal integer that saturates instead of overflowing; 0 when the text does not
// start with one.
int textToInteger(std::string_view text);

