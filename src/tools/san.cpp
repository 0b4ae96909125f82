/*
 * Turns SAN tokens into move words, and legal moves back into SAN, for a given position. The
 * reader cuts a token off the text and branches on its first character: pawn origins come from
 * stepping back from the target, piece origins from attack sets. The writer rejects illegal moves,
 * plays the move on the context to find the check suffix, takes it back and then builds the text
 * from the restored board.
 */
#include "tools/san.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "base/output.h"
#include "board/bitboard.h"
#include "board/board_text.h"
#include "board/legality.h"
#include "board/make_move.h"
#include "movegen/move_list.h"
#include "movegen/move_picker.h"
#include "search/search_context.h"

namespace {

bool isWhiteSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// The square named by a file letter and a rank digit, or NO_SQUARE.
Square squareOfText(char file, char rank) {
  if (file < 'a' || file > 'h' || rank < '1' || rank > '8') return NO_SQUARE;
  return squareAt(file - 'a', rank - '1');
}

// The pieces of one code that attack the square with the position's occupancy.
Bitboard attackersOfSquare(const Position& position, Piece piece, Square square) {
  const Bitboard pieces = position.piecesOfType[piece];
  // Looks outward from the target: these pieces attack symmetrically, so the squares one would
  // reach from there are the squares it can come from. Pawns lack that symmetry and fall to the
  // default.
  switch (kindOf(piece)) {
    case KNIGHT: return bitboards.pieceAttacks[KNIGHT][square] & pieces;
    case KING: return bitboards.pieceAttacks[KING][square] & pieces;
    case ROOK: return rookAttacks(square, position.allPieces) & pieces;
    case BISHOP: return bishopAttacks(square, position.allPieces) & pieces;
    case QUEEN: return queenAttacks(square, position.allPieces) & pieces;
    default: return 0;
  }
}

// Steps back from the target against the mover's direction. With White to move, "e4" tries e3 and,
// finding it empty, takes e2, while "exd5" combines the file letter e with the rank below d5 to
// give e4.
Move parsePawnMove(const char* token, int length, const Position& position) {
  if (length < 2) return NO_MOVE;
  const int forward = position.activeColour == WHITE ? 1 : -1;
  Square from = NO_SQUARE;
  Square to = NO_SQUARE;
  if (length > 3 && token[1] == 'x') {
    to = squareOfText(token[2], token[3]);
    if (to == NO_SQUARE) return NO_MOVE;
    const int fromRank = rankOf(to) - forward;
    if (fromRank < 0 || fromRank > 7) return NO_MOVE;
    from = squareAt(token[0] - 'a', fromRank);
  } else {
    to = squareOfText(token[0], token[1]);
    if (to == NO_SQUARE) return NO_MOVE;
    const int oneBehind = rankOf(to) - forward;
    if (oneBehind < 0 || oneBehind > 7) return NO_MOVE;
    from = squareAt(fileOf(to), oneBehind);
    if (position.board[from] == NO_PIECE) {
      const int twoBehind = oneBehind - forward;
      if (twoBehind < 0 || twoBehind > 7) return NO_MOVE;
      from = squareAt(fileOf(to), twoBehind);
    }
  }
  Piece promotion = 0;
  if (length > 3 && token[length - 2] == '=') {
    switch (token[length - 1]) {
      case 'B': promotion = BISHOP; break;
      case 'N': promotion = KNIGHT; break;
      case 'R': promotion = ROOK; break;
      default: promotion = QUEEN; break;
    }
  }
  return makeMoveWord(from, to, promotion);
}

Move parsePieceMove(const char* token, int length, Piece kind, const Position& position) {
  if (length <= 2) return NO_MOVE;
  const Square to = squareOfText(token[length - 2], token[length - 1]);
  if (to == NO_SQUARE) return NO_MOVE;
  int file = -1, rank = -1;
  // Reads the characters between the piece letter and the target square. In "Nbxd7" the b sets the
  // file to 1 and the x matches neither range, so capture signs need no handling of their own.
  for (int i = 1; i < length - 2; ++i) {
    if (token[i] >= 'a' && token[i] <= 'h') file = token[i] - 'a';
    if (token[i] >= '1' && token[i] <= '8') rank = token[i] - '1';
  }
  if (file >= 0 && rank >= 0) return makeMoveWord(squareAt(file, rank), to);

  Bitboard candidates = attackersOfSquare(position, pieceOf(kind, position.activeColour), to);
  if (file >= 0) candidates &= bitboards.fileMask[file];
  if (rank >= 0) candidates &= bitboards.rankMask[rank];
  if (candidates == 0) return NO_MOVE;
  // The legality test needs both kings; without them no candidate counts as legal.
  const bool testable = hasOneKingPerSide(position);
  Move move = NO_MOVE;
  while (candidates != 0) {
    move = makeMoveWord(popHighestSquare(candidates), to);
    if (testable && isLegalMove(position, move)) return move;
  }
  // No candidate passed the legality test, so the last one tried, from the lowest square, is
  // returned instead of NO_MOVE. A result is therefore no proof of legality.
  return move;
}

}  // namespace

Move parseSan(const char* text, const Position& position) {
  char token[16];
  int length = 0;
  while (length < 15) {
    const char c = text[length];
    // The terminator is tested first, so the scan stops at the end of the text. Leading white
    // space leaves an empty token, which ends as NO_MOVE below.
    if (c == '\0' || isWhiteSpace(c) || std::strchr("!#()+?{$", c) != nullptr) break;
    token[length++] = c;
  }
  token[length] = '\0';

  switch (token[0]) {
    case 'K': return parsePieceMove(token, length, KING, position);
    case 'Q': return parsePieceMove(token, length, QUEEN, position);
    case 'R': return parsePieceMove(token, length, ROOK, position);
    case 'B': return parsePieceMove(token, length, BISHOP, position);
    case 'N': return parsePieceMove(token, length, KNIGHT, position);
    case 'O': {
      const Square from = position.kingSquare[position.activeColour];
      if (from < 0 || from > 63) return NO_MOVE;
      const int backRank = position.activeColour == WHITE ? 0 : 7;
      const bool kingside = length == 3 && token[1] == '-' && token[2] == 'O';
      return makeMoveWord(from, squareAt(kingside ? 6 : 2, backRank));
    }
    default:
      if (token[0] >= 'a' && token[0] <= 'h') return parsePawnMove(token, length, position);
      return NO_MOVE;
  }
}

void moveToSan(SearchContext& context, Move move, char* output, std::size_t size) {
  const Position& position = context.position;
  const Square from = moveFrom(move);
  const Square to = moveTo(move);
  const Piece promotion = movePromotion(move);
  const char fromText[3] = {static_cast<char>('a' + fileOf(from)), static_cast<char>('1' + rankOf(from)), '\0'};
  const char toText[3] = {static_cast<char>('a' + fileOf(to)), static_cast<char>('1' + rankOf(to)), '\0'};

  // Taking a king is no move, for the writer as for the reader.
  if (!hasOneKingPerSide(position) || kindOf(position.board[to]) == KING || !isLegalMove(position, move)) {
    std::snprintf(output, size, "(illegal move: %s-%s)", fromText, toText);
    return;
  }

  // Check suffix: "#" when the side in check has no legal move.
  const char* check = "";
  makeMove(context, moveBits(move));
  // The move has been made, so the side to move is now the opponent. Its legal moves are counted
  // only when it is in check, which is why stalemate gets no suffix.
  if (sideToMoveInCheck(context.position)) {
    MoveList legalMoves;
    getLegalMoves(context, legalMoves);
    check = legalMoves.numberOfMoves == 0 ? "#" : "+";
  }
  // position refers to the context's own position, so the move must be taken back before the board
  // is read below; until then the origin square does not hold the moved piece.
  unmakeMove(context);

  const Piece piece = position.board[from];
  const Piece kind = kindOf(piece);
  char pieceLetter[2] = {'\0', '\0'};
  char prefix[3] = {'\0', '\0', '\0'};
  const char* capture = "";
  const char* target = toText;
  char promotionText[3] = {'\0', '\0', '\0'};

  if (kind == PAWN) {
    // A change of file marks the capture, not a piece on the target, so en passant gets its "x"
    // too.
    if (fileOf(from) != fileOf(to)) {
      prefix[0] = fromText[0];
      capture = "x";
    }
    if (promotion != 0) {
      promotionText[0] = '=';
      promotionText[1] = pieceKindLetter[promotion];
    }
  } else if (kind == KING && (fileOf(from) - fileOf(to) == 2 || fileOf(to) - fileOf(from) == 2)) {
    target = fileOf(to) == 6 ? "O-O" : "O-O-O";
  } else {
    pieceLetter[0] = pieceKindLetter[kind];
    // Disambiguation: the other pieces of the mover's code that could go there too.
    int flags = 0;
    Bitboard others = attackersOfSquare(position, piece, to) & ~bitboards.squareBit[from];
    while (others != 0) {
      const Square other = popHighestSquare(others);
      // A rival that may not legally move there, for example because it is pinned, causes no
      // ambiguity.
      if (!isLegalMove(position, makeMoveWord(other, to, promotion))) continue;
      // The value 1 means that a rival exists, 2 that one shares the origin's file, 4 that one
      // shares its rank. Knights on b1 and f1 reaching d2 give 1 | 4 = 5, so the file suffices:
      // "Nbd2". Rooks on a1 and a5 reaching a3 give 3, so the rank is written: "R1a3". A value of
      // 7 needs both.
      flags |= fileOf(other) != fileOf(from) ? 1 : 3;
      if (rankOf(other) == rankOf(from)) flags |= 4;
    }
    if (flags == 3) {
      prefix[0] = fromText[1];
    } else if (flags == 7) {
      prefix[0] = fromText[0];
      prefix[1] = fromText[1];
    } else if (flags & 1) {
      prefix[0] = fromText[0];
    }
    if (position.board[to] != NO_PIECE) capture = "x";
  }
  std::snprintf(output, size, "%s%s%s%s%s%s", pieceLetter, prefix, capture, target, promotionText, check);
}
