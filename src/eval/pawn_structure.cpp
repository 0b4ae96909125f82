#include "eval/pawn_structure.h"

#include "board/bitboard.h"

namespace {

Bitboard north(Bitboard x) { return x << 8; }
Bitboard south(Bitboard x) { return x >> 8; }
Bitboard east(Bitboard x) { return (x << 1) & bitboards.notFileA; }
Bitboard west(Bitboard x) { return (x >> 1) & bitboards.notFileH; }

Bitboard northFill(Bitboard x) {
  x |= x << 8;
  x |= x << 16;
  x |= x << 32;
  return x;
}

Bitboard southFill(Bitboard x) {
  x |= x >> 8;
  x |= x >> 16;
  x |= x >> 32;
  return x;
}

}  // namespace

void analysePawns(const Position& position, EvaluationScratch& scratch) {
  const Bitboard wp = position.piecesOfType[WHITE_PAWN];
  const Bitboard bp = position.piecesOfType[BLACK_PAWN];
  const Bitboard whiteAttacks = pawnAttackSet(wp, WHITE);
  const Bitboard blackAttacks = pawnAttackSet(bp, BLACK);

  scratch.pawnAttacks[WHITE] = whiteAttacks;
  scratch.pawnAttacks[BLACK] = blackAttacks;
  scratch.frontFill[WHITE] = northFill(wp);
  scratch.frontFill[BLACK] = southFill(bp);
  scratch.rearSpan[WHITE] = southFill(south(wp));
  scratch.rearSpan[BLACK] = northFill(north(bp));
  scratch.attackSpan[WHITE] = northFill(whiteAttacks);
  scratch.attackSpan[BLACK] = southFill(blackAttacks);
  scratch.doubledPawns[WHITE] = wp & scratch.rearSpan[WHITE];
  scratch.doubledPawns[BLACK] = bp & scratch.rearSpan[BLACK];

  scratch.passedPawns[WHITE] =
      wp & ~scratch.frontFill[BLACK] & ~scratch.attackSpan[BLACK] & ~scratch.rearSpan[WHITE];
  scratch.passedPawns[BLACK] =
      bp & ~scratch.frontFill[WHITE] & ~scratch.attackSpan[WHITE] & ~scratch.rearSpan[BLACK];

  scratch.candidatePawns[WHITE] = wp & (east(wp) | west(wp) | scratch.attackSpan[WHITE]) &
                                  ~scratch.frontFill[BLACK] & ~scratch.rearSpan[WHITE] &
                                  ~scratch.passedPawns[WHITE];
  scratch.candidatePawns[BLACK] = bp & (east(bp) | west(bp) | scratch.attackSpan[BLACK]) &
                                  ~scratch.frontFill[WHITE] & ~scratch.rearSpan[BLACK] &
                                  ~scratch.passedPawns[BLACK];

  scratch.fixedAdvancedPawns[WHITE] = wp & (bitboards.rankMask[4] | bitboards.rankMask[5]) & whiteAttacks &
                                      south(bp) & ~(east(bp) | west(bp)) & ~scratch.attackSpan[BLACK];
  scratch.fixedAdvancedPawns[BLACK] = bp & (bitboards.rankMask[3] | bitboards.rankMask[2]) & blackAttacks &
                                      north(wp) & ~(east(wp) | west(wp)) & ~scratch.attackSpan[WHITE];

  // Weak pawns: no own pawn can ever stand beside or behind them, not even after a
  // safe single or double step.
  {
    const Bitboard beside = east(wp) | west(wp);
    const Bitboard free = ~(bp | blackAttacks | wp);
    const Bitboard step1 = south(beside) & south(free);
    const Bitboard step2 = south(free) & bitboards.rankMask[1] & south(step1);
    scratch.weakPawns[WHITE] = wp & ~(scratch.attackSpan[WHITE] | beside | step1 | step2);
  }
  {
    const Bitboard beside = east(bp) | west(bp);
    const Bitboard free = ~(wp | whiteAttacks | bp);
    const Bitboard step1 = north(beside) & north(free);
    const Bitboard step2 = north(free) & bitboards.rankMask[6] & north(step1);
    scratch.weakPawns[BLACK] = bp & ~(scratch.attackSpan[BLACK] | beside | step1 | step2);
  }

  // Wedge shadows: the files behind a square covered by two defended enemy pawns.
  {
    const Bitboard guarded = bp & blackAttacks;
    const Bitboard wedge = south(east(guarded)) & south(west(guarded)) & ~scratch.attackSpan[WHITE];
    scratch.wedgeShadow[WHITE] = southFill(wedge);
  }
  {
    const Bitboard guarded = wp & whiteAttacks;
    const Bitboard wedge = north(east(guarded)) & north(west(guarded)) & ~scratch.attackSpan[BLACK];
    scratch.wedgeShadow[BLACK] = northFill(wedge);
  }

  const Bitboard pawns = wp | bp;
  scratch.holes[WHITE] = scratch.frontFill[WHITE] & ~scratch.attackSpan[WHITE] & ~scratch.rearSpan[BLACK] &
                         ~pawns & evaluationTables.holeRegion[WHITE];
  scratch.holes[BLACK] = scratch.frontFill[BLACK] & ~scratch.attackSpan[BLACK] & ~scratch.rearSpan[WHITE] &
                         ~pawns & evaluationTables.holeRegion[BLACK];

  for (int colour = WHITE; colour <= BLACK; ++colour) {
    scratch.passerPotential[colour] =
        (scratch.passedPawns[colour] | scratch.candidatePawns[colour] | scratch.fixedAdvancedPawns[colour]) != 0;
  }
}

void scorePawns(const Position& position, EvaluationScratch& scratch) {
  const Bitboard* pawns = &position.piecesOfType[PAWN];  // [WHITE], [BLACK]

  for (int colour = WHITE; colour <= BLACK; ++colour) {
    const int doubled = getNumberOfSetSquares(scratch.doubledPawns[colour]);
    scratch.openingScore[colour] -= 10 * doubled;
    scratch.endgameScore[colour] -= 20 * doubled;
  }

  Bitboard weak = scratch.weakPawns[WHITE] | scratch.weakPawns[BLACK];
  while (weak) {
    const Square square = popHighestSquare(weak);
    const int colour = colourOf(position.board[square]);
    const Bitboard squareBit = bitboards.squareBit[square];
    const bool isolated = (pawns[colour] & evaluationTables.neighbourFiles[square]) == 0;
    const bool exposed = (scratch.frontFill[1 - colour] & squareBit) == 0 && (scratch.doubledPawns[colour] & squareBit) == 0;
    const bool shadowed = (scratch.wedgeShadow[colour] & squareBit) != 0;
    if (isolated) {
      scratch.openingScore[colour] -= exposed ? 20 : 10;
      scratch.endgameScore[colour] -= 20;
      if (shadowed) {
        scratch.openingScore[colour] -= 6;
        scratch.endgameScore[colour] -= 6;
      }
    } else {
      scratch.openingScore[colour] -= exposed ? 16 : 8;
      scratch.endgameScore[colour] -= 10;
      if (shadowed) {
        scratch.openingScore[colour] -= 4;
        scratch.endgameScore[colour] -= 4;
      }
    }
  }

  Bitboard candidates = scratch.candidatePawns[WHITE] | scratch.candidatePawns[BLACK];
  while (candidates) {
    const Square square = popHighestSquare(candidates);
    const int colour = colourOf(position.board[square]);
    const Bitboard own = pawns[colour], enemy = pawns[1 - colour];
    const int supporters = getNumberOfSetSquares(own & evaluationTables.supportRegion[colour][square]);
    const int sentries = getNumberOfSetSquares(enemy & evaluationTables.attackFrontSpan[colour][square]);
    if (sentries > supporters) continue;
    const int attackers = getNumberOfSetSquares(enemy & bitboards.pieceAttacks[PAWN | colour][square]);
    const int defenders = getNumberOfSetSquares(own & bitboards.pieceAttacks[PAWN | (1 - colour)][square]);
    if (defenders < attackers) continue;
    const int weight = RANK_WEIGHT[relativeRank(colour, square)];
    scratch.openingScore[colour] += (weight * 50 + 128) / 256 + 5;
    scratch.endgameScore[colour] += (weight * 100 + 128) / 256 + 10;
  }
}

void clearPawnHashTable(PawnHashEntry* table) {
  for (int i = 0; i < PAWN_HASH_ENTRIES; ++i) table[i].key = 0;
}
