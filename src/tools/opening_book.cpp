/*
 * Gives one interface to two book formats, the engine's own pair of files and a Polyglot file.
 * openBook picks the format by file name, checks the files and fills the OpeningBook.
 * findBookMoves turns the records of a position into legal moves with weights, and chooseBookMove
 * picks one of them, either the heaviest or by weighted chance.
 */
#include "tools/opening_book.h"

#include <chrono>
#include <filesystem>

#include "board/legality.h"
#include "tools/book_builder.h"
#include "tools/book_reader.h"
#include "tools/polyglot_book.h"

namespace {

// The other file of the engine's pair, in the same directory.
std::string partnerOf(const std::string& fileName) {
  // Only the last part of the path is replaced, so the partner is sought in the directory of the
  // named file.
  std::filesystem::path path(fileName);
  const bool positions = path.filename() == BOOK_POSITION_FILE_NAME;
  path.replace_filename(positions ? BOOK_MOVE_FILE_NAME : BOOK_POSITION_FILE_NAME);
  return path.string();
}

// Only regular files: a directory opens for reading too, and reads as nothing.
BookFileHandle openFile(const std::string& fileName) {
  // With an error code the test reports a missing or unreadable path as false instead of throwing.
  std::error_code error;
  if (!std::filesystem::is_regular_file(fileName, error)) return nullptr;
  return BookFileHandle(std::fopen(fileName.c_str(), "rb"));
}

// 2 × wins + draws = count + (wins − losses). Saturated counts and scores may
// leave the sum below zero.
long ownBookWeight(const BookMoveRecord& record) {
  // Three wins, a draw and a loss are stored as count 5 and score 2 and weigh 7 = 2 * 3 + 1. A
  // move that only lost weighs 0, which chooseBookMove does not pick.
  const long weight = static_cast<long>(record.count) + record.score;
  return weight < 0 ? 0 : weight;
}

}  // namespace

BookFormat bookFormatOf(const std::string& fileName) {
  const std::filesystem::path name = std::filesystem::path(fileName).filename();
  return name == BOOK_POSITION_FILE_NAME || name == BOOK_MOVE_FILE_NAME ? BookFormat::OWN : BookFormat::POLYGLOT;
}

// Returns an empty string on success, otherwise the rest of a sentence about the file. The book
// open before is closed first, so it is gone even when the new one fails. The format is set last,
// so after a failure it remains NONE and findBookMoves finds nothing.
std::string openBook(OpeningBook& book, const std::string& fileName) {
  closeBook(book);
  const BookFormat format = bookFormatOf(fileName);
  BookFileHandle file = openFile(fileName);
  if (file == nullptr) return "cannot be opened";
  if (format == BookFormat::POLYGLOT) {
    if (const char* problem = polyglotFileProblem(file.get(), book.records)) return problem;
    book.file = std::move(file);
  } else {
    const std::string partner = partnerOf(fileName);
    BookFileHandle other = openFile(partner);
    if (other == nullptr) return "has no partner: " + partner + " cannot be opened";
    // Either file of the pair may be named; this puts the positions into file and the moves into
    // moveFile in both cases.
    const bool positionsNamed = std::filesystem::path(fileName).filename() == BOOK_POSITION_FILE_NAME;
    book.file = std::move(positionsNamed ? file : other);
    book.moveFile = std::move(positionsNamed ? other : file);
    if (const char* problem = bookFilesProblem(book.file.get(), book.moveFile.get(), book.records, book.moveRecords)) {
      closeBook(book);
      return problem;
    }
  }
  book.format = format;
  book.fileName = fileName;
  return "";
}

void closeBook(OpeningBook& book) {
  book.format = BookFormat::NONE;
  book.fileName.clear();
  book.file.reset();
  book.moveFile.reset();
  book.records = book.moveRecords = 0;
}

// Appends to moves without clearing it. False means the book could not be read; a closed book, or
// a position it lacks, gives true and adds nothing.
bool findBookMoves(const OpeningBook& book, const Position& position, std::vector<BookMove>& moves) {
  const auto addIfLegal = [&](Move move, long weight) {
    // Different positions can share a key, so a stored move need not be playable here.
    if (move != NO_MOVE && isLegalMove(position, move)) moves.push_back({move, weight});
  };
  if (book.format == BookFormat::POLYGLOT) {
    std::vector<PolyglotEntry> entries;
    if (!readPolyglotEntries(book.file.get(), book.records, polyglotKey(position), entries)) return false;
    for (const PolyglotEntry& entry : entries) addIfLegal(polyglotMove(position, entry.move), entry.weight);
  } else if (book.format == BookFormat::OWN) {
    std::vector<BookMoveRecord> records;
    if (!readBookMoves(book.file.get(), book.records, book.moveFile.get(), book.moveRecords, position.hashKey,
                       records)) {
      return false;
    }
    for (const BookMoveRecord& record : records) addIfLegal(record.move, ownBookWeight(record));
  }
  return true;
}

// Weights must not be negative, or the total would not match the ranges walked below. Among equal
// heaviest moves the first wins, and without a positive weight the answer is NO_MOVE.
BookMove chooseBookMove(const std::vector<BookMove>& moves, bool heaviest, std::mt19937_64& random) {
  long total = 0;
  const BookMove* heaviestMove = nullptr;
  for (const BookMove& move : moves) {
    total += move.weight;
    if (move.weight > 0 && (heaviestMove == nullptr || move.weight > heaviestMove->weight)) heaviestMove = &move;
  }
  if (heaviestMove == nullptr) return {NO_MOVE, 0};
  if (heaviest) return *heaviestMove;
  // At least one weight is positive here, so total - 1 is not below 0. With weights 3, 0 and 1 the
  // pick is 0 to 3: 0 to 2 choose the first move, 3 the third, and the second has no share.
  long pick = std::uniform_int_distribution<long>(0, total - 1)(random);
  for (const BookMove& move : moves) {
    if (pick < move.weight) return move;
    pick -= move.weight;
  }
  return *heaviestMove;
}

std::uint64_t nondeterministicSeed() {
  // The clock stands in on a system without a random source.
  try {
    std::random_device device;
    // The device yields 32 bits at a time, so two draws fill the upper and lower halves of the
    // seed.
    return static_cast<std::uint64_t>(device()) << 32 ^ device();
  } catch (...) {
    return static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  }
}
