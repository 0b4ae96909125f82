// Polyglot opening books: files of 16-byte big-endian entries (key, move, weight,
// learn) sorted by key, the key being the published Zobrist key of the position.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "board/types.h"

constexpr long POLYGLOT_ENTRY_SIZE = 16;

struct PolyglotEntry {
  std::uint64_t key;
  // From the low bits: to-file, to-rank, from-file, from-rank (3 bits each), then
  // the promotion piece (1 knight, 2 bishop, 3 rook, 4 queen).
  std::uint16_t move;
  std::uint16_t weight;
  std::uint32_t learn;
};

// The book key of a position: its pieces, castling rights, the en-passant file
// when a pawn of the side to move stands ready to take there, and the side to move.
std::uint64_t polyglotKey(const Position& position);

// The engine's move word for a book move in the position: castling, which the book
// writes as the king taking its own rook (e1h1), becomes the king's two-square
// move. NO_MOVE for a promotion code that names no piece; legality is the caller's.
Move polyglotMove(const Position& position, std::uint16_t bookMove);

PolyglotEntry decodePolyglotEntry(const unsigned char* bytes);

// Whether an open file is a book: a whole number of entries, at least one, with
// the keys in order. Null, with the number of entries, or what is wrong.
const char* polyglotFileProblem(std::FILE* file, long& entries);

// Appends the entries of the key in file order; false when the file cannot be read.
bool readPolyglotEntries(std::FILE* file, long entries, std::uint64_t key, std::vector<PolyglotEntry>& found);
