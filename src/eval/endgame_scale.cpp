#include "eval/endgame_scale.h"

#include "board/bitboard.h"
#include "board/position.h"
#include "eval/evaluation_tables.h"

namespace {

Bitboard bit(Square square) { return bitboards.squareBit[square]; }

// The pawn of the set nearest to promotion for the colour; among pawns on one
// rank the one on the file nearest h.
Square mostAdvancedPawn(Bitboard pawns, int colour) {
  if (colour == WHITE) return popHighestSquare(pawns);
  Bitboard mirrored = __builtin_bswap64(pawns);
  return popHighestSquare(mirrored) ^ 56;
}

// The files that hold the pawns, as a bit per file.
int pawnFiles(Bitboard pawns) {
  int files = 0;
  while (pawns) files |= 1 << fileOf(popHighestSquare(pawns));
  return files;
}

// The count of one kind for a colour: Black's counts sit 16 bits above White's, so a
// colour known only at run time needs no table read.
int countOf(const Position& position, Piece kind, int colour) {
  return static_cast<int>((position.materialSignature >> (MATERIAL_SIGNATURE_SHIFT[kind] + 16 * colour)) & 15);
}
static_assert(MATERIAL_SIGNATURE_SHIFT[ROOK | BLACK] == MATERIAL_SIGNATURE_SHIFT[ROOK] + 16 &&
              MATERIAL_SIGNATURE_SHIFT[QUEEN | BLACK] == MATERIAL_SIGNATURE_SHIFT[QUEEN] + 16 &&
              MATERIAL_SIGNATURE_SHIFT[BISHOP | BLACK] == MATERIAL_SIGNATURE_SHIFT[BISHOP] + 16 &&
              MATERIAL_SIGNATURE_SHIFT[KNIGHT | BLACK] == MATERIAL_SIGNATURE_SHIFT[KNIGHT] + 16);

constexpr int FILE_A = 1, FILE_B = 2, FILE_C = 4, FILE_F = 32, FILE_G = 64, FILE_H = 128;

}  // namespace

bool hasOppositeColouredBishops(const Position& position) {
  if (pieceCount(position, WHITE_BISHOP) != 1 || pieceCount(position, BLACK_BISHOP) != 1) return false;
  return onBothSquareColours(position.piecesOfType[WHITE_BISHOP] | position.piecesOfType[BLACK_BISHOP]);
}

int endgameScale(const Position& position, int strongSide) {
  const int s = strongSide, w = 1 - strongSide;
  // The common case, answered before the piece counts are read.
  if (hasNoDrawishMaterial(position, s)) return 16;
  const int pS = position.numberOfPawns[s], pW = position.numberOfPawns[w];
  const int nS = kingAndPieces(position, s) - 1;  // pieces besides king and pawns
  const int nW = kingAndPieces(position, w) - 1;
  const Square kS = position.kingSquare[s], kW = position.kingSquare[w];
  const Bitboard pawnsS = position.piecesOfType[PAWN | s];
  const Bitboard pawnsW = position.piecesOfType[PAWN | w];
  const int rooksS = countOf(position, ROOK, s), rooksW = countOf(position, ROOK, w);
  const int queensS = countOf(position, QUEEN, s), queensW = countOf(position, QUEEN, w);
  const int bishopsS = countOf(position, BISHOP, s), bishopsW = countOf(position, BISHOP, w);
  const int knightsS = countOf(position, KNIGHT, s);
  const int promotionRank = s == WHITE ? 7 : 0;
  const auto promotion = [promotionRank](Square pawn) { return squareAt(fileOf(pawn), promotionRank); };
  const bool onlyRookPawns = (pawnsS & ~(bitboards.fileMask[0] | bitboards.fileMask[7])) == 0;
  const auto& distance = bitboards.squareDistance;

  if (rooksS == 0 && queensS == 0) {
    // Minor pieces and pawns only.
    const bool few = nW < pS;
    if (nS == 0) {
      // King and pawns: only rook pawns that the defending king reaches in time draw.
      if (pS == 0) return 0;
      if (!onlyRookPawns) return 16;
      for (Bitboard pawns = pawnsS; pawns;) {
        const Square pawn = popHighestSquare(pawns);
        const Square corner = promotion(pawn);
        if (distance[pawn][corner] < distance[kW][corner] || distance[kS][corner] < distance[kW][corner]) return 16;
      }
      return 1;
    }
    if (pS == 0 && nS - nW <= 1 && bishopsS < 2) {
      if (nW > 0 && pW > 0 && bishopsS == 0) return 12;
      return nS > 1 ? 2 : 1;
    }
    if (pS == 1 && nS <= nW) return 2;
    if (knightsS == 0) {
      // Bishops only.
      const Bitboard bishops = position.piecesOfType[BISHOP | s];
      if (nS < 2 || onBothSquareColours(bishops)) {
        if (nS == 2) {
          if (pS != 0) return 16;
          if (rooksW != 0) return 1;
          if (bishopsW != 0) return 1;
          return 16;
        }
        if (nS > 2) return 16;
      }
      const int scale = hasOppositeColouredBishops(position) ? 8 : 16;
      if (pS == 0) return 1;
      if (few) {
        // The wrong rook pawn: a bishop that cannot cover the corner the defending king holds.
        if (!onlyRookPawns) return scale;
        for (Bitboard pawns = pawnsS; pawns;) {
          const Square pawn = popHighestSquare(pawns);
          const Square corner = promotion(pawn);
          if (distance[kW][corner] > 1) return scale;
          if (bishops & squaresOfColourOf(corner)) return scale;
          const Bitboard knightFile = bitboards.fileMask[fileOf(pawn) == 0 ? 1 : 6];
          if (pawnsW & knightFile & evaluationTables.ranksAhead[s][pawn]) return scale;
        }
        return 1;
      }
    } else {
      if (bishopsS != 0) return 16;
      if (nS == 2) {
        if (pS != 0) return few ? 16 : 12;
        if (pW > 0 && rooksW != 0) return 12;
        if (nW != 0) return 1;
        if (pW != 0) return 2;
        return 1;
      }
      if (nS > 2) return 16;
      if (pS == 0) return 1;
      if (few) {
        // A knight and a rook pawn on the seventh with the defending king in the corner.
        if (!onlyRookPawns) return 16;
        const Square pawn = mostAdvancedPawn(pawnsS, s);
        if (distance[pawn][promotion(pawn)] != 1) return 16;
        if (distance[kW][promotion(pawn)] > 1) return 16;
        return 1;
      }
    }
    return bishopsW == 0 && rooksW == 0 ? 12 : 4;
  }

  if (queensS == 0) {
    // Rooks, perhaps with minor pieces.
    bool skipSmallMaterial = false;
    if (nS == 1 && pS == 2) {
      const int files = pawnFiles(pawnsS);
      if (files == (FILE_A | FILE_C) || files == (FILE_H | FILE_F)) return 12;
      skipSmallMaterial = true;
    }
    if (!skipSmallMaterial && pS < 2 && nS < 3) {
      if (rooksS >= 2) {
        if (pS > 0) return 16;
        if (queensW == 0 && (rooksW == 0 || nW < 2)) return 16;
        return 2;
      }
      if (pS == 0) {
        if (rooksW != 0) return 2;
        if (queensW == 0) return nW < nS ? 16 : 2;
        return 2;
      }
      if (nS != 1) {
        if (nW < 2) return 16;
        if (rooksW == 0) return 16;
        return 8;
      }
      if (nW < 2) return pW < 2 && rooksW == 0 ? 16 : 12;
      return rooksW == 0 && bishopsW == 0 ? 16 : 2;
    }
    if (rooksS == 1) {
      if (pS != 0) return 16;
      if (rooksW != 0 && nS <= nW + 1) return 4;
    } else if (pS != 0) {
      return 16;
    }
    if (rooksW >= 2) return 2;
    return 16;
  }

  // Queens.
  if (nS == 1 && pS == 2 && queensW != 0) {
    const int files = pawnFiles(pawnsS);
    if (files == (FILE_A | FILE_B) || files == (FILE_H | FILE_G)) return 12;
  }
  if (rooksS == 0 && pS < 2 && nS < 3 && queensS < 2) {
    if (pS == 1) {
      const Square pawn = mostAdvancedPawn(pawnsS, s);
      if (nS == 1) {
        if (queensW == 0 && (nW < 2 || rooksW == 0)) return 16;
        if (evaluationTables.squaresAhead[s][pawn] & bit(kW)) return 4;
        return 16;
      }
      if (nS == 2) {
        if (queensW == 0) return 16;
        if (nW > 1) return 4;
        return 16;
      }
    } else {
      if (queensW != 0) return 2;
      if (rooksW >= 2) return 2;
      if (nS == 1 && nW > 1) return rooksW != 0 ? 2 : 8;
    }
  }
  return 16;
}
