/*
 * Builds whole-board sets of pawns and squares for both colours with shifts and fills, then turns
 * the doubled, weak and candidate sets into opening and endgame scores. analysePawns derives each
 * colour's spans from its own pawns first and combines them with the enemy's afterwards, so both
 * colours' spans must be complete before either side is compared. scorePawns reads the sets from
 * the same scratch record and has to run after it. Passed pawns, holes and fixed advanced pawns
 * are collected here but earn no score of their own.
 */
#include "eval/pawn_structure.h"

#include "board/attacks.h"
#include "board/bitboard.h"

namespace {

// The mask drops bits that wrap around the board edge: a pawn on h4 shifted by one would otherwise
// land on a5.
Bitboard east(Bitboard x) { return (x << 1) & bitboards.notFileA; }
Bitboard west(Bitboard x) { return (x >> 1) & bitboards.notFileH; }

// One rank back, toward the colour's own side.
template <int COLOUR>
Bitboard backward(Bitboard x) {
  return COLOUR == WHITE ? x >> 8 : x << 8;
}

// Each shift doubles the reach, so steps of one, two and four ranks cover all eight. Bits pushed
// past the last rank fall off, so no mask is needed.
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

// The set and every square in front of it (behind it) on its files, from the colour's side.
template <int COLOUR>
Bitboard forwardFill(Bitboard x) {
  return COLOUR == WHITE ? northFill(x) : southFill(x);
}
template <int COLOUR>
Bitboard backwardFill(Bitboard x) {
  return COLOUR == WHITE ? southFill(x) : northFill(x);
}

// The sets that need only the colour's own pawns.
template <int COLOUR>
void analyseSpans(const Position& position, EvaluationScratch& scratch) {
  const Bitboard own = position.piecesOfType[PAWN | COLOUR];
  scratch.pawnAttacks[COLOUR] = squaresAttackedByPawns(own, COLOUR);
  scratch.frontFill[COLOUR] = forwardFill<COLOUR>(own);
  // Stepping back before the fill keeps a pawn's own square out of the rear span, whereas the
  // front fill contains it. The doubled test below relies on this.
  scratch.rearSpan[COLOUR] = backwardFill<COLOUR>(backward<COLOUR>(own));
  scratch.attackSpan[COLOUR] = forwardFill<COLOUR>(scratch.pawnAttacks[COLOUR]);
  // With White pawns on e2 and e4 only e2 is in the set, because the pawn ahead is not counted.
  scratch.doubledPawns[COLOUR] = own & scratch.rearSpan[COLOUR];
}

// The sets that also read the enemy pawns' spans.
template <int COLOUR>
void analyseAgainstEnemy(const Position& position, EvaluationScratch& scratch) {
  constexpr int enemyColour = 1 - COLOUR;
  const Bitboard own = position.piecesOfType[PAWN | COLOUR];
  const Bitboard enemy = position.piecesOfType[PAWN | enemyColour];
  const Bitboard ownBeside = east(own) | west(own);
  const Bitboard enemyBeside = east(enemy) | west(enemy);

  // Lying outside the enemy's front fill means that no enemy pawn stands ahead on the file. Of
  // doubled pawns only the front one can be passed.
  scratch.passedPawns[COLOUR] =
      own & ~scratch.frontFill[enemyColour] & ~scratch.attackSpan[enemyColour] & ~scratch.rearSpan[COLOUR];
  // A candidate has no pawn ahead on its file and an own pawn beside it or behind it on a
  // neighbouring file, but an enemy pawn on a neighbouring file still keeps it from being passed.
  scratch.candidatePawns[COLOUR] = own & (ownBeside | scratch.attackSpan[COLOUR]) & ~scratch.frontFill[enemyColour] &
                                   ~scratch.rearSpan[COLOUR] & ~scratch.passedPawns[COLOUR];

  const Bitboard advancedRanks = COLOUR == WHITE ? bitboards.rankMask[4] | bitboards.rankMask[5]
                                                 : bitboards.rankMask[3] | bitboards.rankMask[2];
  // These pawns are defended, blocked by an enemy pawn directly ahead, and cannot be attacked by
  // an enemy pawn now or after any advance.
  scratch.fixedAdvancedPawns[COLOUR] = own & advancedRanks & scratch.pawnAttacks[COLOUR] & backward<COLOUR>(enemy) &
                                       ~enemyBeside & ~scratch.attackSpan[enemyColour];

  // Weak pawns: no own pawn can ever stand beside or behind them, not even after a
  // safe single or double step.
  const Bitboard free = ~(enemy | scratch.pawnAttacks[enemyColour] | own);
  // Shifting the target squares back marks the pawns that could step onto them: with White pawns
  // on d3 and e4, d3 is spared if d4 holds no pawn and no black pawn attacks it.
  const Bitboard step1 = backward<COLOUR>(ownBeside) & backward<COLOUR>(free);
  const Bitboard secondRank = bitboards.rankMask[COLOUR == WHITE ? 1 : 6];
  // Both squares of a double step must be free: for a pawn on d2 next to one on e4, d3 is tested
  // here and d4 through step1.
  const Bitboard step2 = backward<COLOUR>(free) & secondRank & backward<COLOUR>(step1);
  scratch.weakPawns[COLOUR] = own & ~(scratch.attackSpan[COLOUR] | ownBeside | step1 | step2);

  // Wedge shadows: the files behind a square covered by two defended enemy pawns.
  const Bitboard guarded = enemy & scratch.pawnAttacks[enemyColour];
  // Defended black pawns on c5 and e5 both cover d4, a wedge square for White unless a White pawn
  // could come to guard it; the shadow then runs from d4 down to d1.
  const Bitboard wedge =
      backward<COLOUR>(east(guarded)) & backward<COLOUR>(west(guarded)) & ~scratch.attackSpan[COLOUR];
  scratch.wedgeShadow[COLOUR] = backwardFill<COLOUR>(wedge);

  // Holes lie ahead of an own pawn where no own pawn can give cover by advancing; squares beyond
  // an enemy pawn on the file are left out.
  scratch.holes[COLOUR] = scratch.frontFill[COLOUR] & ~scratch.attackSpan[COLOUR] & ~scratch.rearSpan[enemyColour] &
                          ~(own | enemy) & evaluationTables.holeRegion[COLOUR];

  scratch.passerPotential[COLOUR] =
      (scratch.passedPawns[COLOUR] | scratch.candidatePawns[COLOUR] | scratch.fixedAdvancedPawns[COLOUR]) != 0;
}

}  // namespace

void analysePawns(const Position& position, EvaluationScratch& scratch) {
  analyseSpans<WHITE>(position, scratch);
  analyseSpans<BLACK>(position, scratch);
  analyseAgainstEnemy<WHITE>(position, scratch);
  analyseAgainstEnemy<BLACK>(position, scratch);
}

void scorePawns(const Position& position, EvaluationScratch& scratch) {
  const Bitboard* pawns = &position.piecesOfType[PAWN];  // [WHITE], [BLACK]

  for (int colour = WHITE; colour <= BLACK; ++colour) {
    const int doubled = getNumberOfSetSquares(scratch.doubledPawns[colour]);
    scratch.openingScore[colour] -= 10 * doubled;
    scratch.endgameScore[colour] -= 20 * doubled;
  }

  // Both colours share one loop, and the board gives back each pawn's colour. No pawn is both weak
  // and a candidate: an own pawn beside it or behind it on a neighbouring file rules out the first
  // and is required for the second.
  Bitboard weak = scratch.weakPawns[WHITE] | scratch.weakPawns[BLACK];
  while (weak) {
    const Square square = popHighestSquare(weak);
    const int colour = colourOf(position.board[square]);
    const Bitboard squareBit = bitboards.squareBit[square];
    const bool isolated = (pawns[colour] & evaluationTables.neighbourFiles[square]) == 0;
    // Exposed means that no pawn of either colour stands ahead on the file. An exposed, isolated
    // and shadowed pawn loses 20 + 6 = 26 in both scores.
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
    // The pawn's own attack pattern finds the enemy pawns that attack it, and the opposite
    // colour's pattern from the same square finds its defenders. Equal numbers are enough to keep
    // the bonus.
    const int attackers = getNumberOfSetSquares(enemy & bitboards.pieceAttacks[PAWN | colour][square]);
    const int defenders = getNumberOfSetSquares(own & bitboards.pieceAttacks[PAWN | (1 - colour)][square]);
    if (defenders < attackers) continue;
    const int weight = RANK_WEIGHT[relativeRank(colour, square)];
    // Adding 128 before the division rounds to nearest: a weight of 100 gives 5128 / 256 = 20,
    // plus 5, in the opening.
    scratch.openingScore[colour] += (weight * 50 + 128) / 256 + 5;
    scratch.endgameScore[colour] += (weight * 100 + 128) / 256 + 10;
  }
}

// Only the keys are reset and the other fields keep their old contents, so an entry's key must be
// checked before anything else in it is used.
void clearPawnHashTable(PawnHashEntry* table) {
  for (int i = 0; i < PAWN_HASH_ENTRIES; ++i) table[i].key = 0;
}
