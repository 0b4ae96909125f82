// An opening book in play: a Polyglot book or the pair of files that "-b" builds,
// opened by name, asked for the moves of a position, and a move chosen by weight.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "board/types.h"

enum class BookFormat { NONE, POLYGLOT, OWN };

// A legal book move and its weight. A Polyglot entry's weight is its own; a move
// of the engine's book weighs its count plus its score, which is 2 for each game
// that the side that played it won and 1 for each draw.
struct BookMove {
  Move move;
  long weight;
};

struct BookFileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using BookFileHandle = std::unique_ptr<std::FILE, BookFileCloser>;

struct OpeningBook {
  BookFormat format = BookFormat::NONE;
  std::string fileName;
  BookFileHandle file;      // the Polyglot book, or the positions file of the engine's book
  BookFileHandle moveFile;  // the moves file of the engine's book
  long records = 0;         // Polyglot entries, or position records
  long moveRecords = 0;
};

// The builder's two file names (in any directory) are the engine's book, any
// other name a Polyglot book.
BookFormat bookFormatOf(const std::string& fileName);

// Closes what was open and opens the file, for the engine's book with its partner
// beside it. "" on success, otherwise what is wrong (the book is then closed).
std::string openBook(OpeningBook& book, const std::string& fileName);
void closeBook(OpeningBook& book);

// Appends the book's legal moves in the position, in the book's order; entries
// whose move is not legal there are skipped. False when the files cannot be read
// or are damaged.
bool findBookMoves(const OpeningBook& book, const Position& position, std::vector<BookMove>& moves);

// The heaviest move (the first of equal ones), or one drawn with the probability
// of its share of the total weight; moves of weight 0 are never chosen. NO_MOVE
// when nothing weighs anything.
BookMove chooseBookMove(const std::vector<BookMove>& moves, bool heaviest, std::mt19937_64& random);

// A seed from the operating system's random source, different in every process.
std::uint64_t nondeterministicSeed();
