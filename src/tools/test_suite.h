// The test-suite runner ("-t"): every game of a PGN file is a test position with
// its solution moves; each is searched (or, for a mate problem, mate-searched) and
// the log reports how many were solved.
#pragma once

#include "search/search_context.h"

// Runs the suite; -1 when the file cannot be opened, else 0. With evaluateOnly
// ("-d") the positions are evaluated instead of searched.
int runTestSuite(const char* path, bool evaluateOnly);

// The runner's reporting callback: node counts at the end, progress lines in SAN.
void testCallback(int kind, SearchContext* context);

// The context's principal variation (at most 8 moves) in SAN with move numbers;
// owned by the caller (std::free).
char* principalVariationText(const SearchContext& context);
