/*
 * Fills the shared piece and castling tables, and rebuilds a position's derived fields from its
 * board. initializePosition has to run before completePosition, which sums material units out of
 * those tables. Afterwards makeMove updates the same fields incrementally, so both must agree on
 * what each one counts.
 */
#include "board/position.h"

#include "board/bitboard.h"
#include "board/castling.h"
#include "board/zobrist.h"
#include "eval/piece_square.h"

namespace {

PositionTables tables;

}  // namespace

const PositionTables& positionTables = tables;

void initializePosition() {
  for (Piece piece = 0; piece < 16; ++piece) {
    tables.pieceValue[piece] = 0;
    tables.materialSignatureShift[piece] = MATERIAL_SIGNATURE_SHIFT[piece];
  }
  for (int colour = WHITE; colour <= BLACK; ++colour) {
    tables.pieceValue[KING | colour] = 30000;
    tables.pieceValue[QUEEN | colour] = 975;
    tables.pieceValue[ROOK | colour] = 490;
    tables.pieceValue[BISHOP | colour] = 330;
    tables.pieceValue[KNIGHT | colour] = 330;
    tables.pieceValue[PAWN | colour] = 100;
    static_assert(MATERIAL_SIGNATURE_SHIFT[QUEEN | BLACK] == 16 + 0 && MATERIAL_SIGNATURE_SHIFT[ROOK | BLACK] == 16 + 4 &&
                  MATERIAL_SIGNATURE_SHIFT[BISHOP | BLACK] == 16 + 8 && MATERIAL_SIGNATURE_SHIFT[KNIGHT | BLACK] == 16 + 12);
  }
  for (Piece piece = 0; piece < 16; ++piece) {
    const int shift = tables.materialSignatureShift[piece];
    // One piece's worth in the packed signature, four bits per black piece type: a black queen
    // adds 1 << 16 and a black rook 1 << 20, so a sixteenth queen would carry into the rooks.
    // Shifts of 32 or more mark codes that are not counted, and shifting a 32-bit value that far
    // would be undefined.
    tables.materialSignatureUnit[piece] = shift < 32 ? std::uint32_t{1} << shift : 0;
  }

  // Indexed by the castling king's destination, not by its starting square.
  for (Square square = 0; square < 64; ++square) tables.castlingRookSquare[square] = NO_SQUARE;
  tables.castlingRookSquare[C1] = A1;
  tables.castlingRookSquare[G1] = H1;
  tables.castlingRookSquare[C8] = A8;
  tables.castlingRookSquare[G8] = H8;
}

void completePosition(Position& position) {
  position.allPieces = 0;
  position.piecesOfColour[WHITE] = position.piecesOfColour[BLACK] = 0;
  for (Bitboard& pieces : position.piecesOfType) pieces = 0;
  position.openingValue[WHITE] = position.openingValue[BLACK] = 0;
  position.endgameValue[WHITE] = position.endgameValue[BLACK] = 0;
  position.materialSignature = 0;

  completeCastlingSetup(position);

  const auto holds = [&](Square square, Piece piece) { return position.board[square] == piece; };
  // The pawn that just made its double step must have passed over an empty square
  // from an empty one; an en-passant capture onto an occupied square could not be
  // taken back exactly.
  const Square enPassant = position.enPassantSquare;
  if (enPassant != NO_SQUARE) {
    // After e2e4 Black is to move and the square is e3 = 20: 28 must hold the white pawn, while 20
    // and 12 must be empty.
    const bool valid = position.activeColour == BLACK
                           ? enPassant >= 16 && enPassant <= 23 && holds(enPassant + 8, WHITE_PAWN) &&
                                 holds(enPassant, NO_PIECE) && holds(enPassant - 8, NO_PIECE)
                           : enPassant >= 40 && enPassant <= 47 && holds(enPassant - 8, BLACK_PAWN) &&
                                 holds(enPassant, NO_PIECE) && holds(enPassant + 8, NO_PIECE);
    if (!valid) position.enPassantSquare = NO_SQUARE;
  }

  for (Square square = 0; square < 64; ++square) {
    const Piece piece = position.board[square];
    if (piece == NO_PIECE) continue;
    const int colour = colourOf(piece);
    const Bitboard bit = bitboards.squareBit[square];
    position.allPieces |= bit;
    position.piecesOfColour[colour] |= bit;
    position.piecesOfType[piece] |= bit;
    // With no king of a colour this loop leaves kingSquare unwritten; with several, the highest
    // square wins.
    if (kindOf(piece) == KING) position.kingSquare[colour] = square;
    position.openingValue[colour] += pieceSquareValue[piece][square].opening;
    position.endgameValue[colour] += pieceSquareValue[piece][square].endgame;
    position.materialSignature += tables.materialSignatureUnit[piece];
  }

  for (int colour = WHITE; colour <= BLACK; ++colour) {
    // Kings and pawns are included in numberOfPieces.
    position.numberOfPieces[colour] = getNumberOfSetSquares(position.piecesOfColour[colour]);
    position.numberOfPawns[colour] = getNumberOfSetSquares(position.piecesOfType[PAWN | colour]);
  }
  // The keys come last, once the en-passant square is settled: keyAfterMove XORs out the key of
  // any square still set, so the hash has to match the final field.
  position.hashKey = computeHashKey(position);
  position.pawnHashKey = computePawnHashKey(position);
}
