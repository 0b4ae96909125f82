// What the GUI is told while a search runs and when it ends: "info" lines and the
// "bestmove" line. Only search thread 0 carries the callback.
#pragma once

#include <cstddef>
#include <string>

#include "search/search_context.h"

// The reporting callback of the front end's search template.
void reportingCallback(int kind, SearchContext* context);

// The final info line and the "bestmove" line with its ponder move; "bestmove 0000"
// when the search has no legal move to give. The caller holds the front end's mutex.
void reportBestMove(const SearchContext& context);

// "cp 25", "mate 3", "mate -2".
std::string formatScore(int score);
// Up to the first 8 moves of the principal variation, into a buffer (256 bytes
// hold any), so that reports during a search allocate nothing.
void formatPrincipalVariation(const SearchContext& context, char* output, std::size_t size);
void formatVariation(const PrincipalVariation& variation, char* output, std::size_t size);
// The info line with depth, time, nodes, variation and score.
void sendSearchInfo(SearchContext& context, bool forced);
