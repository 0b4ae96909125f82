// The opening book in play: "OwnBook" and "Book File" open the book, and a "go"
// in a book position is answered with a book move instead of a search.
#pragma once

#include <string_view>

#include "protocol/options.h"
#include "search/search_context.h"

// After "OwnBook" or "Book File" was set: opens the named book when OwnBook turns
// on, or when a file is named while it is on (the same name again reads the file
// anew); closes it when OwnBook turns off. Tells the GUI what was found in the
// file or what is wrong with it.
void applyBookOptions(OptionChange change);

// Answers a prepared "go" from the book when OwnBook is on, the position has a
// book move and the command is one a book may answer: not "infinite", "ponder",
// "mate" or "searchmoves". Sends the book move as an info string and the
// "bestmove" line; false when a search is to answer.
bool answerFromBook(std::string_view goLine, const SearchContext& prepared);
