// The evaluation's own geometry: pawn regions, mobility and king-zone tables,
// trapped-rook squares and the passed-pawn tables. Built once by
// initializeEvaluation and read-only afterwards.
#pragma once

#include <cstdint>

#include "board/bitboard.h"
#include "board/types.h"

// What a piece must stand on to have a chance of hitting the squares around a king.
struct KingZoneRecord {
  Bitboard bishopLines;     // squares whose empty-board bishop attacks meet the zone
  Bitboard rookLines;       // the same for the rook
  Bitboard whitePawnReach;  // squares from which a white pawn attacks the zone
  Bitboard blackPawnReach;  // squares from which a black pawn attacks the zone
};

struct EvaluationTables {
  // Pawn structure.
  Bitboard neighbourFiles[64];       // the one or two files beside the square's file
  Bitboard supportRegion[2][64];     // adjacent files, from the colour's back rank up to the square's rank
  Bitboard attackFrontSpan[2][64];   // adjacent files strictly ahead of the square
  Bitboard squaresAhead[2][64];      // own file strictly ahead of the square
  Bitboard holeRegion[2];            // files c..f of ranks 3-4 (White) and 5-6 (Black)

  // Pieces and king safety.
  std::int32_t mobilityFactor[128];  // 1024 * (1034/1024)^i, rounded down step by step
  KingZoneRecord kingZoneRecord[64];
  std::int32_t kingAttackScale[17];
  std::int32_t shelterStorm[8];
  Bitboard rookTrapSquares[2];
  Bitboard rookTrapBlockers[64];     // own king or pawn here locks a corner rook in
  Bitboard centreFiles;              // files d and e
  Bitboard enemyHalf[2];             // ranks 5-8 for White, 1-4 for Black
  Bitboard ranksAhead[2][64];        // every rank in front of the square's rank
  Bitboard ranksBehind[2][64];       // every rank behind it
  Bitboard taxicabBall[15][64];      // squares within a taxicab distance

  // Passed pawns.
  Bitboard pawnSquare[2][64];        // the rule-of-the-square region of a pawn
  // [side to move + 2 * pawn colour][pawn square][enemy king square]
  std::int32_t passerKingDistance[4][64][64];
  Bitboard passerNeighbourhood[64];  // adjacent files, rank within one
};

extern const EvaluationTables& evaluationTables;

// A pawn's weight by its relative rank, out of 256: the scale of the candidate and
// passed pawn bonuses.
inline constexpr int RANK_WEIGHT[8] = {0, 0, 0, 26, 77, 154, 256, 0};

// The light or the dark squares: those of the square's own colour.
inline Bitboard squaresOfColourOf(Square square) {
  return (bitboards.darkSquares & bitboards.squareBit[square]) ? bitboards.darkSquares : bitboards.lightSquares;
}

// Whether the set holds both light and dark squares.
inline bool onBothSquareColours(Bitboard squares) {
  return (squares & bitboards.lightSquares) != 0 && (squares & bitboards.darkSquares) != 0;
}

// Builds every evaluation table, the piece-square table with the default material
// values included (start-up, after the bitboard tables). A second call rebuilds
// the same tables.
void initializeEvaluation();
