// What the GUI is told while a search runs and when it ends: "info" lines and the
// "bestmove" line. Only search thread 0 carries the callback.
#pragma once

#include <string>

#include "search/search_context.h"

// The reporting callback of the front end's search template.
void reportingCallback(int kind, SearchContext* context);

// The final info line and the "bestmove" line with its ponder move; "bestmove 0000"
// when the search has no legal move to give. The caller holds the front end's mutex.
void reportBestMove(const SearchContext& context);

// "cp 25", "mate 3", "mate -2".
std::string formatScore(int score);
// Up to the first 8 moves of the principal variation.
std::string formatPrincipalVariation(const SearchContext& context);
// The info line with depth, time, nodes, variation and score.
void sendSearchInfo(SearchContext& context, bool forced);
