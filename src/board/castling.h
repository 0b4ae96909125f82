// Castling in the standard game and in Chess960: where king and rook end, the
// rights of a FEN in both Chess960 forms, and the castling setup of a position.
#pragma once

#include "board/types.h"

// A right's index, the number of its bit: K 0, Q 1, k 2, q 3.
constexpr int castlingRightIndex(int colour, bool queenside) { return 2 * colour + (queenside ? 1 : 0); }

// Where a castling king from the square ends, and its rook: on the g- and f-file of
// its back rank, or on the c- and d-file.
struct CastlingDestinations {
  Square king;
  Square rook;
};
constexpr CastlingDestinations castlingDestinations(Square kingFrom, bool kingside) {
  const Square backRank = kingFrom & 56;
  return kingside ? CastlingDestinations{backRank + 6, backRank + 5} : CastlingDestinations{backRank + 2, backRank + 3};
}

// The destinations of a Chess960 castling, written as the king from `from` taking its
// own rook on `to`: the rook's side is the castling's side.
constexpr CastlingDestinations chess960CastlingDestinations(Square from, Square to) {
  return castlingDestinations(from, to > from);
}

// Whether the square holds a piece of the colour: of that colour's moves only a
// Chess960 castling goes there.
inline bool isOwnSquare(const Position& position, int colour, Square square) {
  return (position.piecesOfColour[colour] >> square & 1) != 0;
}

// Reads the castling field of a Chess960 FEN, up to the blank that ends it, into the
// rights and the setup's rook squares, with the board already read: K, Q, k and q
// stand for the outermost rook on that side of the king (X-FEN), a file letter for
// the rook on that file (Shredder-FEN, upper case for White). A letter that names no
// rook beside a king on its back rank gives no right. Returns the end of the field,
// or nullptr at a character that is none of these (the end of the text included).
const char* readChess960CastlingField(const char* cursor, Position& position);

// Writes the rights of a Chess960 position in X-FEN: K, Q, k or q where the castling
// rook is the outermost one on its side of the king, else the rook's file letter;
// "-" for none. Returns the end of what was written.
char* writeChess960CastlingField(const Position& position, char* out);

// The validation of the castling rights and the castling setup that goes with them:
// drops every right whose king and rook do not stand on their squares (the standard
// game: e1 with h1 or a1, e8 with h8 or a8; Chess960: the king anywhere on its back
// rank, the rook read from the FEN on the right side of it), then fills the masks and
// paths for the rights kept.
void completeCastlingSetup(Position& position);
