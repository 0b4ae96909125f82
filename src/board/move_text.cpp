/*
 * Converts between coordinate text and move words by character arithmetic. Parsing checks only the
 * token's shape and consults no position, so the resulting move may still be illegal.
 */
#include "board/move_text.h"

namespace {

// Indexed by the colourless piece code in a move's promotion field; a zero entry means that no
// letter is written.
constexpr char PROMOTION_LETTER[16] = {0, 0, 0, 0, 0, 0, 'r', 0, 'n', 0, 'b', 0, 0, 0, 'q', 0};

}  // namespace

Move parseCoordinateMove(std::string_view token) {
  const auto isFile = [](char c) { return c >= 'a' && c <= 'h'; };
  const auto isRank = [](char c) { return c >= '1' && c <= '8'; };
  if (token.size() < 4 || !isFile(token[0]) || !isRank(token[1]) || !isFile(token[2]) || !isRank(token[3])) {
    return NO_MOVE;
  }
  // Squares count from a1 = 0 along each rank: e2 gives 4 + 8 * 1 = 12.
  const Square from = (token[0] - 'a') + 8 * (token[1] - '1');
  const Square to = (token[2] - 'a') + 8 * (token[3] - '1');
  Piece promotion = 0;
  if (token.size() >= 5) {
    switch (token[4]) {
      case 'q': case 'Q': promotion = QUEEN; break;
      case 'r': case 'R': promotion = ROOK; break;
      case 'b': case 'B': promotion = BISHOP; break;
      case 'n': case 'N': promotion = KNIGHT; break;
      // Any other fifth character is ignored: e7e8x parses as e7e8 without a promotion.
      default: break;
    }
  }
  return makeMoveWord(from, to, promotion);
}

std::string formatMove(Move move) {
  const Square from = moveFrom(move), to = moveTo(move);
  std::string text = {static_cast<char>('a' + fileOf(from)), static_cast<char>('1' + rankOf(from)),
                      static_cast<char>('a' + fileOf(to)), static_cast<char>('1' + rankOf(to))};
  // Lower case, as the protocol writes promotions (e7e8q); strict move parsers
  // reject the upper-case letter.
  if (PROMOTION_LETTER[movePromotion(move)] != 0) text += PROMOTION_LETTER[movePromotion(move)];
  return text;
}
