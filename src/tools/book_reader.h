// Reading the book that "-b" builds: a position's move records, found through its
// bucket chain in the positions file and its move chain in the moves file. Every
// link is tested before it is followed, so a damaged pair reads as damaged instead
// of leading outside the files or round a loop.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "tools/book_builder.h"

// The record counts of an open pair: whole records, and at least the buckets in
// the positions file. Null, or what is wrong.
const char* bookFilesProblem(std::FILE* positions, std::FILE* moves, long& positionRecords, long& moveRecords);

// Appends the move records of the key in chain order; false when a record cannot
// be read or a link points outside its file or back into its own chain.
bool readBookMoves(std::FILE* positions, long positionRecords, std::FILE* moves, long moveRecords, std::uint64_t key,
                   std::vector<BookMoveRecord>& found);
