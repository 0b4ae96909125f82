// Small text routines shared by the command loop and the batch tools.
#pragma once

// Removes leading white space (shifting the text left) and trailing white space, in place.
void trimText(char* text);

#include <cstddef>

// Breaks the text into lines of at most width characters at white space (a token
// longer than a line keeps a line of its own), in place.
void wrapText(char* text, std::size_t width);

// Copies the text up to (not including) its first character from the stop set,
// cut to the output's size.
void copyUntil(const char* text, const char* stopSet, char* output, std::size_t size);
