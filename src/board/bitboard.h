// Square geometry precomputed once at start-up: masks, attack sets, magic
// sliding attacks, lines between squares, castling targets and distances.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

#include "board/types.h"

// 32 bytes and aligned so a lookup reads one cache line.
struct alignas(32) MagicEntry {
  Bitboard mask;
  std::uint64_t magic;
  const Bitboard* attacks;  // this square's block of the shared packed attack array
  unsigned shift;           // 64 minus the mask's bit count
};

struct BitboardTables {
  Bitboard squareBit[64];
  Bitboard squareClear[64];
  Bitboard fileMask[8];
  Bitboard rankMask[8];
  Bitboard notFileA;
  Bitboard notFileH;
  Bitboard promotionRank[2];
  Bitboard darkSquares;
  Bitboard lightSquares;
  Bitboard pieceAttacks[16][64];
  MagicEntry rookMagic[64];
  MagicEntry bishopMagic[64];
  Bitboard squaresBetween[64][64];
  Bitboard squaresBehind[64][64];
  Bitboard castlingTargets[2][16][256];
  std::int32_t fileDistance[64][64];
  std::int32_t rankDistance[64][64];
  std::int32_t taxicabDistance[64][64];
  std::int32_t squareDistance[64][64];
};

// Read-only view of the tables; filled by initializeDistances and initializeBitboards.
extern const BitboardTables& bitboards;

// Builds the four distance tables (start-up runs this first of all).
void initializeDistances();
// Builds every other table of this header; a second call does nothing.
void initializeBitboards();

inline int getNumberOfSetSquares(Bitboard bitboard) { return std::popcount(bitboard); }

// Takes the highest square out of the set; -1 when it is empty. Every loop over a
// set of squares uses it, so squares are always visited from h8 down to a1.
inline Square popHighestSquare(Bitboard& bitboard) {
  if (bitboard == 0) return -1;
  const Square square = 63 - std::countl_zero(bitboard);
  bitboard &= ~(Bitboard{1} << square);
  return square;
}

inline Bitboard rookAttacks(Square square, Bitboard occupancy) {
  const MagicEntry& entry = bitboards.rookMagic[square];
  return entry.attacks[((occupancy & entry.mask) * entry.magic) >> entry.shift];
}

inline Bitboard bishopAttacks(Square square, Bitboard occupancy) {
  const MagicEntry& entry = bitboards.bishopMagic[square];
  return entry.attacks[((occupancy & entry.mask) * entry.magic) >> entry.shift];
}

inline Bitboard queenAttacks(Square square, Bitboard occupancy) {
  return rookAttacks(square, occupancy) | bishopAttacks(square, occupancy);
}
