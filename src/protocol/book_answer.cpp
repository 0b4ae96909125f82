/*
 * Opens and closes the opening book as the options change, and answers a "go" from it when it can.
 * Both entry points work on the one book held in the front end's state. Returning false from the
 * answer leaves the "go" to the search, and a book that fails while being read is closed, so play
 * goes on without it.
 */
#include "protocol/book_answer.h"

#include <string>
#include <vector>

#include "base/output.h"
#include "board/move_text.h"
#include "protocol/front_end.h"
#include "protocol/uci_text.h"

namespace {

void reportBookProblem(const std::string& fileName, const std::string& problem) {
  sendProtocolLine("info string Book file %s %s: playing without a book", fileName.c_str(), problem.c_str());
}

// Analysis, pondering and a mate search ask for a search's answer, and
// "searchmoves" for a choice the book knows nothing of.
bool bookMayAnswer(std::string_view goLine) {
  // These flags describe the current "go", so its limits and "ponder" must have been read before
  // this is asked.
  return !frontEnd.analysing && !frontEnd.pondering && frontEnd.searchTask.kind != SEARCH_TASK_MATE &&
         findKeyword(goLine, "searchmoves") == std::string_view::npos;
}

}  // namespace

void applyBookOptions(OptionChange change) {
  const OptionValues& options = frontEnd.options;
  OpeningBook& book = frontEnd.openingBook;
  // Repeating the same OwnBook value changes nothing, while a Book File change always goes on to
  // reopen.
  if (change == OptionChange::OWN_BOOK && options.ownBook == frontEnd.bookTurnedOn) return;
  frontEnd.bookTurnedOn = options.ownBook;
  // Closed before the checks below, so that turning the book off or giving an empty name leaves
  // none open.
  closeBook(book);
  if (!options.ownBook || options.bookFile.empty()) return;
  const std::string problem = openBook(book, options.bookFile);
  if (!problem.empty()) {
    reportBookProblem(options.bookFile, problem);
  } else if (book.format == BookFormat::POLYGLOT) {
    sendProtocolLine("info string Book file %s: Polyglot book of %ld entries", book.fileName.c_str(), book.records);
  } else {
    sendProtocolLine("info string Book file %s: Vorantis book of %ld moves", book.fileName.c_str(), book.moveRecords);
  }
}

bool answerFromBook(std::string_view goLine, const SearchContext& prepared) {
  OpeningBook& book = frontEnd.openingBook;
  if (!frontEnd.options.ownBook || book.format == BookFormat::NONE || !bookMayAnswer(goLine)) return false;
  std::vector<BookMove> moves;
  if (!findBookMoves(book, prepared.position, moves)) {
    // Reported first, while the book still holds its file name.
    reportBookProblem(book.fileName, "cannot be read or is damaged");
    closeBook(book);
    return false;
  }
  const BookMove chosen = chooseBookMove(moves, frontEnd.options.bookBestMove, frontEnd.bookRandom);
  if (chosen.move == NO_MOVE) return false;
  // The sum only puts the chosen weight in proportion: weights 30 and 10 read as "weight 30 of
  // 40".
  long total = 0;
  for (const BookMove& move : moves) total += move.weight;
  const std::string text = formatMove(chosen.move);
  sendProtocolLine("info string book move %s (weight %ld of %ld)", text.c_str(), chosen.weight, total);
  sendProtocolLine("bestmove %s", text.c_str());
  frontEnd.searchRunning = false;
  // Marks the move as delivered, so a later "stop" does not send a second "bestmove".
  frontEnd.bestMoveReported = true;
  return true;
}
