/*
 * Converts positions to and from FEN text. Reading moves one cursor through the fields from left
 * to right and stores each straight into the position, so the board is already in place when
 * readChess960CastlingField looks on it for kings and rooks. Writing puts the fields out in the
 * same order. Reading checks syntax only, not whether the position makes sense.
 */
#include "board/fen.h"

#include <cstdio>
#include <cstdlib>

#include "board/castling.h"

namespace {

Piece pieceOfLetter(char letter) {
  switch (letter) {
    case 'K': return WHITE_KING;
    case 'Q': return WHITE_QUEEN;
    case 'R': return WHITE_ROOK;
    case 'B': return WHITE_BISHOP;
    case 'N': return WHITE_KNIGHT;
    case 'P': return WHITE_PAWN;
    case 'k': return BLACK_KING;
    case 'q': return BLACK_QUEEN;
    case 'r': return BLACK_ROOK;
    case 'b': return BLACK_BISHOP;
    case 'n': return BLACK_KNIGHT;
    case 'p': return BLACK_PAWN;
    default: return NO_PIECE;
  }
}

// The inverse of pieceOfLetter, indexed by piece code; writeFen counts empty squares before it
// gets to this table.
constexpr char LETTER_OF_PIECE[16] = {0, 0, 0, 0, 'K', 'k', 'R', 'r', 'N', 'n', 'B', 'b', 'P', 'p', 'Q', 'q'};

const char* skipSpaces(const char* cursor) {
  while (*cursor == ' ') ++cursor;
  return cursor;
}

// The move counters grow by one per move made; a bound far below the integer
// range keeps them from ever overflowing.
constexpr long FEN_COUNTER_LIMIT = 1000000000;

// The standard conversion, but saturating at the counter bound instead of overflowing.
int readInteger(const char* cursor) {
  // strtol returns its largest or smallest value for a number it cannot hold, so the two bounds
  // below catch that too; text without digits gives 0.
  const long value = std::strtol(cursor, nullptr, 10);
  if (value > FEN_COUNTER_LIMIT) return static_cast<int>(FEN_COUNTER_LIMIT);
  if (value < -FEN_COUNTER_LIMIT) return static_cast<int>(-FEN_COUNTER_LIMIT);
  return static_cast<int>(value);
}

}  // namespace

int readFen(const char* text, Position& position, bool chess960) {
  const char* cursor = text;

  // Cleared first, because squares that a short rank does not mention are left as they are here.
  for (Piece& piece : position.board) piece = NO_PIECE;
  int rank = 7, file = 0, slashes = 0;
  for (; *cursor != '\0' && *cursor != ' '; ++cursor) {
    const char c = *cursor;
    if (c == '/') {
      // Refusing the eighth slash before rank is lowered keeps rank at 0 or above, so squareAt
      // stays on the board.
      if (++slashes > 7) return -1;
      --rank;
      file = 0;
    } else if (c >= '1' && c <= '8') {
      file += c - '0';
      // A digit may bring file to 8, a full rank, but a piece needs file at 7 or below: "72"
      // reaches 9 and fails, and so does "8K".
      if (file > 8) return -1;
    } else {
      const Piece piece = pieceOfLetter(c);
      if (piece == NO_PIECE || file > 7) return -1;
      position.board[squareAt(file, rank)] = piece;
      ++file;
    }
  }
  if (slashes != 7) return -1;

  cursor = skipSpaces(cursor);
  if (*cursor == 'w') {
    position.activeColour = WHITE;
  } else if (*cursor == 'b') {
    position.activeColour = BLACK;
  } else {
    return -1;
  }
  ++cursor;

  cursor = skipSpaces(cursor);
  position.castling.chess960 = chess960 ? 1 : 0;
  if (chess960) {
    cursor = readChess960CastlingField(cursor, position);
    if (cursor == nullptr) return -1;
  } else {
    position.castlingRights = 0;
    // Letters only add bits, so their order and repeats do not matter, but a dash wipes the rights
    // read before it.
    for (; *cursor != ' '; ++cursor) {
      switch (*cursor) {
        case '-': position.castlingRights = 0; break;
        case 'K': position.castlingRights |= CASTLE_WHITE_KINGSIDE; break;
        case 'Q': position.castlingRights |= CASTLE_WHITE_QUEENSIDE; break;
        case 'k': position.castlingRights |= CASTLE_BLACK_KINGSIDE; break;
        case 'q': position.castlingRights |= CASTLE_BLACK_QUEENSIDE; break;
        default: return -1;  // the end of the text included
      }
    }
  }

  cursor = skipSpaces(cursor);
  if (*cursor == '-') {
    position.enPassantSquare = NO_SQUARE;
    ++cursor;
  } else if (*cursor >= 'a' && *cursor <= 'h' && (cursor[1] == '3' || cursor[1] == '6')) {
    // "e3" gives 4 + 8 * 2 = 20.
    position.enPassantSquare = (cursor[0] - 'a') + 8 * (cursor[1] - '1');
    cursor += 2;
  } else {
    return -1;
  }

  cursor = skipSpaces(cursor);
  position.halfMoveClock = readInteger(cursor);
  for (;; ++cursor) {
    if (*cursor == ' ') break;
    // The clock must be digits closed by a blank. readInteger has accepted a sign by now, so "-5"
    // is turned down here, as is text that ends with the clock.
    if (*cursor < '0' || *cursor > '9') {
      position.moveNumber = 1;
      return -1;
    }
  }

  cursor = skipSpaces(cursor);
  const int moveNumber = readInteger(cursor);
  position.moveNumber = moveNumber < 1 ? 1 : moveNumber;
  return 0;
}

void writeFen(const Position& position, char* buffer) {
  char* out = buffer;
  for (int rank = 7; rank >= 0; --rank) {
    int empty = 0;
    for (int file = 0; file < 8; ++file) {
      const Piece piece = position.board[squareAt(file, rank)];
      if (piece == NO_PIECE) {
        ++empty;
        continue;
      }
      // A pawn on e2 alone on its rank gives "4P3": the 4 is written here, the 3 after the loop.
      if (empty > 0) *out++ = static_cast<char>('0' + empty);
      empty = 0;
      *out++ = LETTER_OF_PIECE[piece & 15];
    }
    if (empty > 0) *out++ = static_cast<char>('0' + empty);
    if (rank > 0) *out++ = '/';
  }
  *out++ = ' ';
  *out++ = position.activeColour == WHITE ? 'w' : 'b';
  *out++ = ' ';
  if (position.castling.chess960 != 0) {
    out = writeChess960CastlingField(position, out);
  } else {
    if (position.castlingRights == 0) *out++ = '-';
    if (position.castlingRights & CASTLE_WHITE_KINGSIDE) *out++ = 'K';
    if (position.castlingRights & CASTLE_WHITE_QUEENSIDE) *out++ = 'Q';
    if (position.castlingRights & CASTLE_BLACK_KINGSIDE) *out++ = 'k';
    if (position.castlingRights & CASTLE_BLACK_QUEENSIDE) *out++ = 'q';
  }
  *out++ = ' ';
  if (position.enPassantSquare == NO_SQUARE) {
    *out++ = '-';
  } else {
    *out++ = static_cast<char>('a' + fileOf(position.enPassantSquare));
    *out++ = static_cast<char>('1' + rankOf(position.enPassantSquare));
  }
  std::snprintf(out, 32, " %i %i", position.halfMoveClock, position.moveNumber);
}
