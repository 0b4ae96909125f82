#include "board/castling.h"

#include "board/bitboard.h"
#include "board/position.h"

namespace {

// The square of the colour's king when it is the colour's only one and stands on its
// back rank, else NO_SQUARE: only such a king may castle.
Square backRankKing(const Position& position, int colour) {
  Square king = NO_SQUARE;
  for (Square square = 0; square < 64; ++square) {
    if (position.board[square] != pieceOf(KING, colour)) continue;
    if (king != NO_SQUARE) return NO_SQUARE;
    king = square;
  }
  return king != NO_SQUARE && rankOf(king) == (colour == WHITE ? 0 : 7) ? king : NO_SQUARE;
}

// The colour's rook on its back rank farthest from the king on the side, or NO_SQUARE.
Square outermostRook(const Position& position, int colour, Square king, bool queenside) {
  const Square backRank = king & 56;
  const int step = queenside ? 1 : -1;
  for (Square square = backRank + (queenside ? 0 : 7); square != king; square += step) {
    if (position.board[square] == pieceOf(ROOK, colour)) return square;
  }
  return NO_SQUARE;
}

// Gives the colour the right to castle with the rook on the square, on the side of
// the king the rook stands on.
void addRight(Position& position, int colour, Square king, Square rook) {
  if (rook == NO_SQUARE || king == NO_SQUARE || rook == king || position.board[rook] != pieceOf(ROOK, colour)) return;
  const int right = castlingRightIndex(colour, rook < king);
  position.castlingRights |= static_cast<std::uint8_t>(1 << right);
  position.castling.rookSquare[right] = static_cast<std::int8_t>(rook);
}

}  // namespace

const char* readChess960CastlingField(const char* cursor, Position& position) {
  position.castlingRights = 0;
  for (std::int8_t& square : position.castling.rookSquare) square = NO_SQUARE;
  const Square kings[2] = {backRankKing(position, WHITE), backRankKing(position, BLACK)};
  for (; *cursor != ' '; ++cursor) {
    const char c = *cursor;
    if (c == '-') {
      position.castlingRights = 0;
    } else if (c == 'K' || c == 'Q' || c == 'k' || c == 'q') {
      const int colour = c == 'K' || c == 'Q' ? WHITE : BLACK;
      const Square king = kings[colour];
      if (king != NO_SQUARE) addRight(position, colour, king, outermostRook(position, colour, king, c == 'Q' || c == 'q'));
    } else if ((c >= 'A' && c <= 'H') || (c >= 'a' && c <= 'h')) {
      const int colour = c <= 'H' ? WHITE : BLACK;
      const Square king = kings[colour];
      if (king != NO_SQUARE) addRight(position, colour, king, (king & 56) + (c - (colour == WHITE ? 'A' : 'a')));
    } else {
      return nullptr;  // the end of the text included
    }
  }
  return cursor;
}

char* writeChess960CastlingField(const Position& position, char* out) {
  char* const start = out;
  for (int right = 0; right < 4; ++right) {
    if ((position.castlingRights >> right & 1) == 0) continue;
    const int colour = right / 2;
    const bool queenside = (right & 1) != 0;
    const Square rook = position.castling.rookSquare[right];
    const Square king = backRankKing(position, colour);
    if (rook < 0 || rook > 63 || king == NO_SQUARE) continue;  // a right completePosition drops
    if (outermostRook(position, colour, king, queenside) == rook) {
      *out++ = "KQkq"[right];
    } else {
      *out++ = static_cast<char>((colour == WHITE ? 'A' : 'a') + fileOf(rook));
    }
  }
  if (out == start) *out++ = '-';
  return out;
}

void completeCastlingSetup(Position& position) {
  CastlingSetup& setup = position.castling;
  if (setup.chess960 == 0) {
    constexpr std::int8_t CORNERS[4] = {H1, A1, H8, A8};
    for (int right = 0; right < 4; ++right) setup.rookSquare[right] = CORNERS[right];
  }
  for (std::uint8_t& mask : setup.mask) mask = 15;
  for (Bitboard& path : setup.path) path = 0;

  for (int right = 0; right < 4; ++right) {
    const std::uint8_t bit = static_cast<std::uint8_t>(1 << right);
    if ((position.castlingRights & bit) == 0) continue;
    const int colour = right / 2;
    const bool queenside = (right & 1) != 0;
    const Square king = setup.chess960 != 0 ? backRankKing(position, colour) : (colour == WHITE ? E1 : E8);
    const Square rook = setup.rookSquare[right];
    const bool inPlace = king != NO_SQUARE && position.board[king] == pieceOf(KING, colour) && rook >= 0 &&
                         rook < 64 && (rook & 56) == (king & 56) && position.board[rook] == pieceOf(ROOK, colour) &&
                         (queenside ? rook < king : rook > king);
    if (!inPlace) {
      position.castlingRights &= static_cast<std::uint8_t>(~bit);
      continue;
    }
    // A move of the king or from or to the rook's square ends the right.
    setup.mask[king] &= static_cast<std::uint8_t>(~castlingRightsOfColour[colour]);
    setup.mask[rook] &= static_cast<std::uint8_t>(~bit);
    const CastlingDestinations to = castlingDestinations(king, !queenside);
    const Bitboard crossed = bitboards.squaresBetween[king][to.king] | bitboards.squareBit[to.king] |
                             bitboards.squaresBetween[rook][to.rook] | bitboards.squareBit[to.rook];
    setup.path[right] = crossed & ~bitboards.squareBit[king] & ~bitboards.squareBit[rook];
  }
}
