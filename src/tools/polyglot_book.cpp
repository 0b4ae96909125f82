/*
 * Looks up positions in a Polyglot book by hashing the position, searching the sorted file and
 * translating the stored moves. polyglotFileProblem comes first: it supplies the entry count and
 * proves the order that readPolyglotEntries relies on. The entries found there carry packed moves,
 * which polyglotMove turns into the engine's form. Entries are read from disk on demand, so the
 * file must stay open and seekable.
 */
#include "tools/polyglot_book.h"

#include "board/bitboard.h"
#include "tools/polyglot_random.h"

namespace {

// The first of a piece's 64 keys: the kinds in the order pawn, knight, bishop,
// rook, queen, king, each black before white.
constexpr int pieceKeys(Piece piece) {
  const Piece kind = kindOf(piece);
  const int order = kind == PAWN ? 0 : kind == KNIGHT ? 1 : kind == BISHOP ? 2 : kind == ROOK ? 3 : kind == QUEEN ? 4 : 5;
  // A black pawn starts at 0, a white knight at 64 * (2 * 1 + 1) = 192 and a white king at 704, so
  // piece keys end at 767.
  return 64 * (2 * order + (colourOf(piece) == WHITE ? 1 : 0));
}

// Indexed by the three promotion bits, so eight entries cover every code. Code 0 is a move without
// promotion; -1 marks codes that polyglotMove rejects.
constexpr Piece PROMOTION_PIECES[8] = {NO_PIECE, KNIGHT, BISHOP, ROOK, QUEEN, -1, -1, -1};

std::uint64_t bigEndian(const unsigned char* bytes, int width) {
  std::uint64_t value = 0;
  for (int i = 0; i < width; ++i) value = value << 8 | bytes[i];
  return value;
}

bool readEntry(std::FILE* file, long index, PolyglotEntry& entry) {
  unsigned char bytes[POLYGLOT_ENTRY_SIZE];
  if (std::fseek(file, index * POLYGLOT_ENTRY_SIZE, SEEK_SET) != 0) return false;
  if (std::fread(bytes, 1, sizeof bytes, file) != sizeof bytes) return false;
  entry = decodePolyglotEntry(bytes);
  return true;
}

}  // namespace

std::uint64_t polyglotKey(const Position& position) {
  std::uint64_t key = 0;
  for (Square square = 0; square < 64; ++square) {
    const Piece piece = position.board[square];
    if (piece != NO_PIECE) key ^= POLYGLOT_RANDOM[pieceKeys(piece) + square];
  }
  for (int right = 0; right < 4; ++right) {
    if ((position.castlingRights & (1 << right)) != 0) key ^= POLYGLOT_RANDOM[POLYGLOT_CASTLING_KEYS + right];
  }
  // The engine keeps the square after every double step; the book counts it only
  // when a pawn of the side to move could take there, pinned or not.
  const Square enPassant = position.enPassantSquare;
  if (enPassant != NO_SQUARE) {
    const int mover = position.activeColour;
    // A pawn of the other side placed on the en-passant square attacks just the squares from which
    // the mover's pawns could take there. With White to move and e6 as the square, these are d5
    // and f5.
    const Bitboard takers =
        bitboards.pieceAttacks[pieceOf(PAWN, 1 - mover)][enPassant] & position.piecesOfType[pieceOf(PAWN, mover)];
    if (takers != 0) key ^= POLYGLOT_RANDOM[POLYGLOT_EN_PASSANT_KEYS + fileOf(enPassant)];
  }
  if (position.activeColour == WHITE) key ^= POLYGLOT_RANDOM[POLYGLOT_WHITE_TO_MOVE_KEY];
  return key;
}

Move polyglotMove(const Position& position, std::uint16_t bookMove) {
  // The book's to-square and from-square are the engine's square numbers.
  const Square to = bookMove & 63;
  // For example 796 = 12 * 64 + 28 is from 12 to 28, e2 to e4.
  const Square from = (bookMove >> 6) & 63;
  const Piece promotion = PROMOTION_PIECES[(bookMove >> 12) & 7];
  if (promotion < 0) return NO_MOVE;
  const Piece mover = position.board[from];
  const bool kingOnItsSquare = (mover == WHITE_KING && from == E1) || (mover == BLACK_KING && from == E8);
  if (kingOnItsSquare && position.board[to] == pieceOf(ROOK, colourOf(mover))) {
    // From e1 (4), the rook on h1 (7) sends the king to g1 (6), and the one on a1 (0) sends it to
    // c1 (2). No ordinary move ends on an own rook, so none is mistaken for castling.
    if (to == from + 3) return makeMoveWord(from, from + 2);
    if (to == from - 4) return makeMoveWord(from, from - 2);
  }
  return makeMoveWord(from, to, promotion);
}

PolyglotEntry decodePolyglotEntry(const unsigned char* bytes) {
  return {bigEndian(bytes, 8), static_cast<std::uint16_t>(bigEndian(bytes + 8, 2)),
          static_cast<std::uint16_t>(bigEndian(bytes + 10, 2)), static_cast<std::uint32_t>(bigEndian(bytes + 12, 4))};
}

const char* polyglotFileProblem(std::FILE* file, long& entries) {
  entries = 0;
  if (std::fseek(file, 0, SEEK_END) != 0) return "cannot be read";
  const long size = std::ftell(file);
  if (size < 0) return "cannot be read";
  if (size == 0) return "is empty";
  if (size % POLYGLOT_ENTRY_SIZE != 0) return "is no Polyglot book: its size is not a multiple of 16 bytes";
  // The lookup is a binary search, which keys out of order would silently defeat.
  std::rewind(file);
  std::vector<unsigned char> chunk(4096 * POLYGLOT_ENTRY_SIZE);
  std::uint64_t previous = 0;
  for (long read = 0; read < size;) {
    const std::size_t got = std::fread(chunk.data(), 1, chunk.size(), file);
    if (got == 0 || got % POLYGLOT_ENTRY_SIZE != 0) return "cannot be read";
    for (std::size_t at = 0; at < got; at += POLYGLOT_ENTRY_SIZE) {
      const std::uint64_t key = bigEndian(chunk.data() + at, 8);
      // Equal keys are allowed, since a position has one entry for each of its book moves.
      if (key < previous) return "is no Polyglot book: its keys are not sorted";
      previous = key;
    }
    read += static_cast<long>(got);
  }
  // Set only after the whole file has passed, so the count stays 0 whenever a problem is returned.
  entries = size / POLYGLOT_ENTRY_SIZE;
  return nullptr;
}

bool readPolyglotEntries(std::FILE* file, long entries, std::uint64_t key, std::vector<PolyglotEntry>& found) {
  PolyglotEntry entry{};
  long low = 0, high = entries;
  // Finds the first entry whose key is not below the wanted one. For keys 3, 5, 5, 9 and a search
  // for 5, high drops to 2 and then 1, low rises to 1, and the loop below collects entries 1 and
  // 2.
  while (low < high) {
    const long middle = low + (high - low) / 2;
    if (!readEntry(file, middle, entry)) return false;
    if (entry.key < key) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  for (long index = low; index < entries; ++index) {
    if (!readEntry(file, index, entry)) return false;
    // A key that is not in the book ends here at once, which still counts as success with nothing
    // appended.
    if (entry.key != key) break;
    found.push_back(entry);
  }
  return true;
}
