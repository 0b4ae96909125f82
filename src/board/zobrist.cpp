/*
 * Builds both hash keys from scratch by XORing one table entry per piece on the board.
 */
#include "board/zobrist.h"

std::uint64_t computeHashKey(const Position& position) {
  std::uint64_t key = 0;
  for (Square square = 0; square < 64; ++square) {
    if (position.board[square] != NO_PIECE) key ^= zobristKeys[position.board[square]][square];
  }
  // Complementing commutes with XOR, so this could equally stand after the two row 0 keys.
  if (position.activeColour == BLACK) key = ~key;
  key ^= zobristKeys[0][position.castlingRights];
  if (position.enPassantSquare != NO_SQUARE) key ^= zobristKeys[0][position.enPassantSquare];
  return key;
}

std::uint64_t computePawnHashKey(const Position& position) {
  // Without pawns the key stays 0, which evaluate() refuses as a table hit.
  std::uint64_t key = 0;
  for (Square square = 0; square < 64; ++square) {
    const Piece piece = position.board[square];
    if (piece == WHITE_PAWN || piece == BLACK_PAWN) key ^= zobristKeys[piece][square];
  }
  return key;
}
