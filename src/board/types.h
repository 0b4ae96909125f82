// The chess vocabulary every subsystem speaks: squares, colours, piece codes,
// move words and the Position record.
#pragma once

#include <cstdint>

using Bitboard = std::uint64_t;
using Square = std::int32_t;
using Piece = std::int32_t;
using Move = std::uint32_t;

// Squares: a1 = 0, b1 = 1, ..., h8 = 63.
constexpr Square NO_SQUARE = -1;

constexpr int WHITE = 0;
constexpr int BLACK = 1;

// Piece codes: bit 0 is the colour, bits 1..3 the kind. The colourless kinds
// equal the white codes; the queen's code is the rook's OR the bishop's.
constexpr Piece NO_PIECE = 0;
constexpr Piece KING = 4;
constexpr Piece ROOK = 6;
constexpr Piece KNIGHT = 8;
constexpr Piece BISHOP = 10;
constexpr Piece PAWN = 12;
constexpr Piece QUEEN = 14;
constexpr Piece WHITE_KING = 4, BLACK_KING = 5;
constexpr Piece WHITE_ROOK = 6, BLACK_ROOK = 7;
constexpr Piece WHITE_KNIGHT = 8, BLACK_KNIGHT = 9;
constexpr Piece WHITE_BISHOP = 10, BLACK_BISHOP = 11;
constexpr Piece WHITE_PAWN = 12, BLACK_PAWN = 13;
constexpr Piece WHITE_QUEEN = 14, BLACK_QUEEN = 15;

constexpr std::uint8_t CASTLE_WHITE_KINGSIDE = 1;
constexpr std::uint8_t CASTLE_WHITE_QUEENSIDE = 2;
constexpr std::uint8_t CASTLE_BLACK_KINGSIDE = 4;
constexpr std::uint8_t CASTLE_BLACK_QUEENSIDE = 8;

// Named squares used by castling and the evaluation patterns.
enum SquareName : Square {
  A1, B1, C1, D1, E1, F1, G1, H1,
  A2, B2, C2, D2, E2, F2, G2, H2,
  A3, B3, C3, D3, E3, F3, G3, H3,
  A4, B4, C4, D4, E4, F4, G4, H4,
  A5, B5, C5, D5, E5, F5, G5, H5,
  A6, B6, C6, D6, E6, F6, G6, H6,
  A7, B7, C7, D7, E7, F7, G7, H7,
  A8, B8, C8, D8, E8, F8, G8, H8
};

constexpr int fileOf(Square square) { return square & 7; }
constexpr int rankOf(Square square) { return square >> 3; }
constexpr Square squareAt(int file, int rank) { return file + 8 * rank; }

constexpr Piece kindOf(Piece piece) { return piece & 14; }
constexpr int colourOf(Piece piece) { return piece & 1; }
constexpr Piece pieceOf(Piece kind, int colour) { return kind | colour; }

// Move words: bits 0-5 from, 6-11 to, 12-15 colourless promotion piece,
// 16-31 a signed ordering value. The low 16 bits alone identify the move.
// Castling is the king's move of two files (e1g1), in Chess960 the king's move
// onto its own rook (e1h1).
constexpr Move NO_MOVE = 1600;  // a1 to b4: no piece can make it
constexpr Move NULL_MOVE = 0;

constexpr Square moveFrom(Move move) { return static_cast<Square>(move & 63); }
constexpr Square moveTo(Move move) { return static_cast<Square>((move >> 6) & 63); }
constexpr Piece movePromotion(Move move) { return static_cast<Piece>((move >> 12) & 15); }
constexpr int orderingValue(Move move) { return static_cast<std::int16_t>(move >> 16); }
constexpr Move moveBits(Move move) { return move & 0xFFFF; }
constexpr bool sameMove(Move a, Move b) { return ((a ^ b) & 0xFFFF) == 0; }
constexpr Move makeMoveWord(Square from, Square to, Piece promotion = 0) {
  return static_cast<Move>(from) | static_cast<Move>(to) << 6 | static_cast<Move>(promotion) << 12;
}
constexpr Move withOrderingValue(Move move, int value) {
  return (move & 0xFFFF) | static_cast<Move>(static_cast<std::uint16_t>(value)) << 16;
}

// One piece-square entry: the opening and the endgame value.
struct PieceSquarePair {
  std::int32_t opening;
  std::int32_t endgame;
};

// How the game castles: the same in every position reached from its set-up. In
// Chess960 the kings and rooks start on any files of their back ranks, each king
// between its two rooks; castling still takes the king to the g- or c-file and the
// rook to the f- or d-file beside it.
struct CastlingSetup {
  // The castling rights that survive a move from or to each square.
  std::uint8_t mask[64];
  // By right (its bit's number: K, Q, k, q): the squares that king and rook cross or
  // land on, which must be empty but for the two of them.
  Bitboard path[4];
  // By right: the rook's starting square.
  std::int8_t rookSquare[4];
  // Chess960: castling is written as the king taking its own rook (e1h1, b8a8).
  std::uint8_t chess960;
  // A whole number of cache lines: the ply records behind a context's two positions
  // keep their place in the lines.
  std::uint8_t padding[27];
};
static_assert(sizeof(CastlingSetup) == 128);

// A chess position with everything derived from it that the search reads
// without recomputing. A plain value: copied whole wherever a snapshot is needed.
struct Position {
  std::int32_t board[64];
  std::int32_t activeColour;
  std::uint8_t castlingRights;
  std::int32_t enPassantSquare;
  std::int32_t moveNumber;
  std::int32_t halfMoveClock;
  Bitboard allPieces;
  Bitboard piecesOfColour[2];
  Bitboard piecesOfType[16];
  std::int32_t kingSquare[2];
  std::int32_t numberOfPieces[2];
  std::int32_t numberOfPawns[2];
  std::uint32_t materialSignature;
  std::int32_t openingValue[2];
  std::int32_t endgameValue[2];
  std::uint64_t hashKey;
  std::uint64_t pawnHashKey;
  CastlingSetup castling;
};
