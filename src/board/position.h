// Plain piece facts shared by several subsystems, and completing a Position
// from its board and state fields.
#pragma once

#include <cstdint>

#include "board/types.h"

struct PositionTables {
  // Exchange values by piece code (both colours alike): capture ordering,
  // static exchange and quiescence pruning.
  std::int32_t pieceValue[16];
  std::int32_t materialSignatureShift[16];
  std::uint32_t materialSignatureUnit[16];
  // The rook's starting square for a castling king arriving on c1, g1, c8 or g8 in
  // the standard game (the position's castling setup has the rest).
  std::int32_t castlingRookSquare[64];
};

extern const PositionTables& positionTables;

// The castling bits that belong to each colour: WHITE 3, BLACK 12.
inline constexpr std::uint8_t castlingRightsOfColour[2] = {3, 12};

inline constexpr const char* START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Fills the tables above (start-up, after the bitboard tables).
void initializePosition();

// Recomputes every derived field of a position whose board, side to move,
// castling rights, en-passant square and move counters are set.
void completePosition(Position& position);

// Where each piece code's count sits in the material signature: four bits each for
// queens, rooks, bishops and knights, White's in the low half; 32 for no count.
inline constexpr std::int32_t MATERIAL_SIGNATURE_SHIFT[16] = {32, 32, 32, 32, 32, 32, 4, 20,
                                                              12, 28, 8,  24, 32, 32, 0, 16};

// Number of pieces of one code, read from the material signature (kings and pawns give 0).
inline int pieceCount(const Position& position, Piece piece) {
  const int shift = MATERIAL_SIGNATURE_SHIFT[piece];
  return shift >= 32 ? 0 : static_cast<int>((position.materialSignature >> shift) & 15);
}
