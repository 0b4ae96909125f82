/*
 * Fills the lookup tables that evaluation terms such as king safety and passed pawns index by
 * square, so that a search reads masks and weights instead of deriving them. The three builders
 * here write one file-local object, which other code reads through the const reference
 * evaluationTables. They start from the masks, attacks and distances in bitboards, so those must
 * be filled first. Nothing here takes a lock, so initializeEvaluation has to finish before another
 * thread evaluates.
 */
#include "eval/evaluation_tables.h"

#include "board/bitboard.h"
#include "eval/piece_square.h"

namespace {

EvaluationTables tables;

Bitboard bit(Square square) { return bitboards.squareBit[square]; }

// Ranks strictly in front of `rank` from the colour's side.
Bitboard ranksInFront(int colour, int rank) {
  Bitboard ranks = 0;
  for (int r = 0; r < 8; ++r) {
    if (colour == WHITE ? r > rank : r < rank) ranks |= bitboards.rankMask[r];
  }
  return ranks;
}

void buildPawnTables() {
  for (Square square = 0; square < 64; ++square) {
    const int file = fileOf(square), rank = rankOf(square);
    Bitboard neighbours = 0;
    if (file > 0) neighbours |= bitboards.fileMask[file - 1];
    if (file < 7) neighbours |= bitboards.fileMask[file + 1];
    tables.neighbourFiles[square] = neighbours;
    for (int colour = WHITE; colour <= BLACK; ++colour) {
      const Bitboard ahead = ranksInFront(colour, rank);
      // The square's own rank counts as support, not front: for a White pawn on e4 this gives
      // d1-d4 and f1-f4, and the attack span below gets d5-d8 and f5-f8.
      tables.supportRegion[colour][square] = neighbours & ~ahead;
      tables.attackFrontSpan[colour][square] = neighbours & ahead;
      tables.squaresAhead[colour][square] = bitboards.fileMask[file] & ahead;
      tables.ranksAhead[colour][square] = ahead;
      tables.ranksBehind[colour][square] = ranksInFront(1 - colour, rank);  // behind is the opponent's front
    }
  }
  const Bitboard centralFiles =
      bitboards.fileMask[2] | bitboards.fileMask[3] | bitboards.fileMask[4] | bitboards.fileMask[5];
  tables.holeRegion[WHITE] = centralFiles & (bitboards.rankMask[2] | bitboards.rankMask[3]);
  tables.holeRegion[BLACK] = centralFiles & (bitboards.rankMask[4] | bitboards.rankMask[5]);
}

void buildPieceTables() {
  tables.mobilityFactor[0] = 1024;
  // Each step truncates before the next one builds on it: 1024, 1034, 1044. The products stay
  // below four million, well inside 32 bits.
  for (int i = 1; i < 128; ++i) tables.mobilityFactor[i] = tables.mobilityFactor[i - 1] * 1034 / 1024;

  for (Square king = 0; king < 64; ++king) {
    const Bitboard zone = bitboards.pieceAttacks[KING][king];
    KingZoneRecord record{0, 0, 0, 0};
    for (Square square = 0; square < 64; ++square) {
      if (bitboards.pieceAttacks[BISHOP][square] & zone) record.bishopLines |= bit(square);
      if (bitboards.pieceAttacks[ROOK][square] & zone) record.rookLines |= bit(square);
      if (bitboards.pieceAttacks[WHITE_PAWN][square] & zone) record.whitePawnReach |= bit(square);
      if (bitboards.pieceAttacks[BLACK_PAWN][square] & zone) record.blackPawnReach |= bit(square);
    }
    tables.kingZoneRecord[king] = record;
  }

  // Indexed by the number of attackers, which king safety caps at 16. A lone attacker scales the
  // attack penalty to 0, but the queen-distance penalty reads one entry further, so there it
  // already gets 128.
  constexpr std::int32_t ATTACK_SCALE[17] = {0,   0,   128, 192, 224, 240, 248, 252, 254,
                                             255, 256, 256, 256, 256, 256, 256, 256};
  for (int i = 0; i < 17; ++i) tables.kingAttackScale[i] = ATTACK_SCALE[i];
  // Indexed by the distance of the nearest enemy pawn on a file from the king side's back rank. A
  // file without one yields 7, so that entry must stay 0.
  constexpr std::int32_t STORM[8] = {0, 0, 30, 20, 10, 0, 0, 0};
  for (int i = 0; i < 8; ++i) tables.shelterStorm[i] = STORM[i];

  tables.rookTrapSquares[WHITE] = 0;
  tables.rookTrapSquares[BLACK] = 0;
  for (Square square : {A1, B1, C1, F1, G1, H1, A2, B2, G2, H2}) {
    tables.rookTrapSquares[WHITE] |= bit(square);
    tables.rookTrapSquares[BLACK] |= bit(square ^ 56);
  }
  for (Square square = 0; square < 64; ++square) {
    const Square rankStart = squareAt(0, rankOf(square));
    Bitboard blockers = 0;
    // The blockers stand between the rook and the centre on its own rank: b and c for a rook on
    // the a-file. Files c to f get an empty set, although C1 and F1 are trap squares.
    switch (fileOf(square)) {
      case 0: blockers = bit(rankStart + 1) | bit(rankStart + 2); break;
      case 1: blockers = bit(rankStart + 2); break;
      case 6: blockers = bit(rankStart + 5); break;
      case 7: blockers = bit(rankStart + 5) | bit(rankStart + 6); break;
      default: break;
    }
    tables.rookTrapBlockers[square] = blockers;
  }
  tables.centreFiles = bitboards.fileMask[3] | bitboards.fileMask[4];
  tables.enemyHalf[WHITE] = bitboards.rankMask[4] | bitboards.rankMask[5] | bitboards.rankMask[6] | bitboards.rankMask[7];
  tables.enemyHalf[BLACK] = bitboards.rankMask[0] | bitboards.rankMask[1] | bitboards.rankMask[2] | bitboards.rankMask[3];

  // 14 is the taxicab distance between opposite corners, so the last radius covers the whole board
  // and radius 0 only the centre square.
  for (int radius = 0; radius < 15; ++radius) {
    for (Square centre = 0; centre < 64; ++centre) {
      Bitboard ball = 0;
      for (Square square = 0; square < 64; ++square) {
        if (bitboards.taxicabDistance[centre][square] <= radius) ball |= bit(square);
      }
      tables.taxicabBall[radius][centre] = ball;
    }
  }
}

void buildPassedPawnTables() {
  for (Square pawn = 0; pawn < 64; ++pawn) {
    Bitboard white = 0, black = 0;
    for (Square square = 0; square < 64; ++square) {
      const int files = bitboards.fileDistance[pawn][square];
      if (rankOf(square) >= rankOf(pawn) && files <= 7 - rankOf(pawn)) white |= bit(square);
      if (rankOf(square) <= rankOf(pawn) && files <= rankOf(pawn)) black |= bit(square);
    }
    tables.pawnSquare[WHITE][pawn] = white;
    tables.pawnSquare[BLACK][pawn] = black;

    Bitboard neighbourhood = 0;
    for (Square square = 0; square < 64; ++square) {
      // The pawn's own file is excluded, so a doubled passer does not count as connected. The
      // relation is symmetric: each pawn of a connected pair finds the other.
      if (bitboards.fileDistance[pawn][square] == 1 && bitboards.rankDistance[pawn][square] <= 1) {
        neighbourhood |= bit(square);
      }
    }
    tables.passerNeighbourhood[pawn] = neighbourhood;
  }

  for (int sideToMove = WHITE; sideToMove <= BLACK; ++sideToMove) {
    for (int colour = WHITE; colour <= BLACK; ++colour) {
      const int forward = colour == WHITE ? 8 : -8;
      auto& values = tables.passerKingDistance[sideToMove + 2 * colour];
      for (Square pawn = 0; pawn < 64; ++pawn) {
        for (Square king = 0; king < 64; ++king) values[pawn][king] = 0;
        // On the end ranks the stop square or the square behind would fall off the board and index
        // out of range, so those rows keep the zeros just written.
        if (rankOf(pawn) < 1 || rankOf(pawn) > 6) continue;
        const Square stop = pawn + forward;
        // With the other side to move the pawn is a step behind in the race.
        const Bitboard region =
            tables.pawnSquare[colour][sideToMove == colour ? pawn : pawn - forward];
        for (Square king = 0; king < 64; ++king) {
          const int distance = bitboards.squareDistance[king][stop];
          // A king outside the square pays more per step. For a White pawn on e5 and a Black king
          // on a5, four steps from e6, White to move gives 80; with Black to move the region is
          // that of e4, which holds a5, and the value is 52.
          values[pawn][king] = (region & bit(king)) ? 13 * distance : 20 * distance;
        }
      }
    }
  }
}

}  // namespace

// Bound to static storage, so a read before initializeEvaluation sees zeros.
const EvaluationTables& evaluationTables = tables;

void initializeEvaluation() {
  buildPieceSquareTable(MaterialValues{});
  buildPawnTables();
  buildPieceTables();
  buildPassedPawnTables();
}
