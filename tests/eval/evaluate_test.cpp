/*
 * Checks evaluatePosition through its score and through the trace of its parts. A base score is
 * taken first; far outside the window it is returned at once, otherwise the terms of both sides
 * are blended by phase, added, and scaled for the stronger side in sixteenths. The tests pin each
 * of these steps with chosen positions and then check general rules, such as colour symmetry and
 * independence from the tables, on a large varied set. Scores are from the view of the side to
 * move.
 */
#include "eval/evaluate.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/fen.h"
#include "eval/pawn_structure.h"
#include "eval/piece_square.h"
#include "eval/eval_test_support.h"
#include "sample_positions.h"

namespace {

using eval_test::EvaluationTablesForTest;
using eval_test::mirrored;
using eval_test::positionFromFen;

// The built-in positions and the perft suite, each with two random walks.
const std::vector<Position>& variedPositions() {
  // Built on first use and then shared by the tests; the initialization comes first because the
  // positions are made right after it.
  static const std::vector<Position> positions = [] {
    initializeEngineForTests();
    std::vector<std::string> fens = sample_positions::builtInFens();
    for (const std::string& fen : sample_positions::readEpdFens(VORANTIS_TEST_DATA_DIR "/perftsuite.epd")) {
      fens.push_back(fen);
    }
    return sample_positions::randomWalks(fens, 2, 60, 6, 20261222);
  }();
  return positions;
}

TEST(EvaluatePosition, InitialPositionScoresTheSideToMoveBonus) {
  EvaluationTablesForTest tables;
  // Both sides have the same men on mirrored squares, so everything else cancels and 20 remains.
  EXPECT_EQ(tables.evaluate(positionFromFen(START_FEN)), 20);
}

TEST(EvaluatePosition, MirroredPositionsScoreTheSame) {
  EvaluationTablesForTest tables;
  const std::vector<Position> positions = variedPositions();
  // Guards against a short or unread data file, with which the loop would prove little.
  ASSERT_GT(positions.size(), 1000u);
  int failures = 0;
  for (const Position& position : positions) {
    const int score = tables.evaluate(position);
    const int mirror = tables.evaluate(mirrored(position));
    // The counter moves only on a mismatch, because && stops at equal scores. The first ten are
    // reported and the rest stay silent, which keeps a broad failure readable.
    if (score != mirror && failures++ < 10) {
      char fen[128];
      writeFen(position, fen);
      ADD_FAILURE() << fen << " scores " << score << ", mirrored " << mirror;
    }
  }
}

}  // namespace

namespace {

using eval_test::EvaluationTablesForTest;
using eval_test::mirrored;
using eval_test::positionFromFen;

TEST(EvaluatePosition, SameScoreWhetherTheTablesHitOrMiss) {
  const std::vector<Position> positions = variedPositions();
  // Three table histories are compared: cold is emptied regularly, warm fills up as the loop goes,
  // and shared has seen every position beforehand. In shared, an entry may be a hit or may have
  // been replaced by another position, and neither may change a score.
  EvaluationTablesForTest cold, warm, shared;
  for (const Position& position : positions) shared.evaluate(position);  // fill with everything first
  for (std::size_t i = 0; i < positions.size(); ++i) {
    const Position& position = positions[i];
    if (i % 4 == 0) cold.clear();  // emptying 13 MB is the slow part; every fourth position starts cold
    const int first = cold.evaluate(position);
    const int second = cold.evaluate(position);  // both entries now hit
    warm.evaluate(position);
    const int third = warm.evaluate(position);
    const int fourth = shared.evaluate(position);
    ASSERT_EQ(first, second);
    ASSERT_EQ(first, third);
    ASSERT_EQ(first, fourth);
  }
}

TEST(EvaluatePosition, EvaluationLeavesThePositionUnchanged) {
  EvaluationTablesForTest tables;
  for (const Position& position : variedPositions()) {
    Position copy = position;
    // Called directly because the helper's evaluate takes the position by value, so a change made
    // inside would be lost before it could be compared.
    evaluatePosition(copy, -30000, 30000, tables.pawnHashTable.get(), tables.evaluationCache.get());
    ASSERT_EQ(std::memcmp(&copy, &position, sizeof copy), 0);
  }
}

TEST(EvaluatePosition, LazyExitFarOutsideTheWindow) {
  EvaluationTablesForTest tables;
  // Black is a queen down; both sides keep at least three pieces.
  const Position position = positionFromFen("rnb1kbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  // The default window of -30000 to 30000 is too wide for an early exit, so this trace supplies
  // the base score that the narrow windows are measured against.
  const EvaluationTrace full = tables.trace(position);
  ASSERT_FALSE(full.lazyExit);
  ASSERT_GT(full.baseScore, 700);
  ASSERT_EQ(full.scale, 16);

  // The base is above 700, well past the upper bound of 50 plus the margin of 200, so the terms
  // are never added and their entries stay zero.
  const EvaluationTrace lazy = tables.trace(position, -50, 50);
  EXPECT_TRUE(lazy.lazyExit);
  EXPECT_EQ(lazy.result, lazy.baseScore);
  for (int term = 0; term < 5; ++term) {
    for (int colour = WHITE; colour <= BLACK; ++colour) {
      EXPECT_EQ(lazy.termOpening[term][colour], 0);
      EXPECT_EQ(lazy.termEndgame[term][colour], 0);
    }
  }
  // These tables have already served a full evaluation of the position, yet the narrow window
  // still returns the base alone.
  EXPECT_EQ(tables.evaluate(position, -50, 50), full.baseScore);

  // The margin is 200 and strict on both sides.
  const int base = full.baseScore;
  // At a lower bound of base + 200 the base is exactly 200 short and the evaluation goes on; one
  // point more and it stops. The last two lines repeat this at the upper bound.
  EXPECT_FALSE(tables.trace(position, base + 200, base + 300).lazyExit);
  EXPECT_TRUE(tables.trace(position, base + 201, base + 300).lazyExit);
  EXPECT_FALSE(tables.trace(position, base - 300, base - 200).lazyExit);
  EXPECT_TRUE(tables.trace(position, base - 300, base - 201).lazyExit);

  // From Black's side the window is Black's too.
  Position blackToMove = position;
  blackToMove.activeColour = BLACK;
  // The colour was edited by hand, so the fields derived from the position have to be rebuilt
  // before it is evaluated.
  completePosition(blackToMove);
  const EvaluationTrace black = tables.trace(blackToMove, -50, 50);
  EXPECT_TRUE(black.lazyExit);
  // The same material now counts against the side to move, and the exit is taken below the lower
  // bound.
  EXPECT_LT(black.result, -700);
}

TEST(EvaluatePosition, NoLazyExitWithFewPieces) {
  EvaluationTablesForTest tables;
  struct Case {
    const char* fen;
    int phase;
  };
  // In the second row White's lead is far outside the window of -1 to 1, so it is the small number
  // of black pieces that prevents the exit. One such side is enough.
  const Case cases[] = {
      {"4k3/8/8/8/8/8/PPPPPPPP/4K3 w - - 0 1", 256},                    // kings and pawns
      {"1n2k1n1/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQ - 0 1", 107},  // Black has two pieces
  };
  for (const Case& c : cases) {
    const EvaluationTrace trace = tables.trace(positionFromFen(c.fen), -1, 1);
    EXPECT_FALSE(trace.lazyExit) << c.fen;
    EXPECT_EQ(trace.phase, c.phase) << c.fen;
  }
}

// With a base of 0 neither side leads, so the choice of strong side is a convention: the one not
// to move.
TEST(EvaluatePosition, LevelBaseScoreMakesTheSideNotToMoveStrong) {
  EvaluationTablesForTest tables;
  // Black to move with a base of exactly 0: White (a-pawn against a king that holds
  // the corner, scale 1) is the strong side, not Black (bare king, scale 0).
  const Position position = positionFromFen("8/8/8/8/8/8/P1k5/K7 b - - 0 1");
  const EvaluationTrace trace = tables.trace(position);
  ASSERT_EQ(trace.baseScore, 0);
  EXPECT_EQ(trace.strongSide, WHITE);
  EXPECT_EQ(trace.scale, 1);
  EXPECT_EQ(trace.finalStrongSide, WHITE);
  EXPECT_EQ(trace.result, trace.totalScore / 16);
  // Had Black been chosen, its factor of 0 would have wiped out the score; a result other than 0
  // shows that White's factor was used.
  EXPECT_NE(trace.result, 0);
}

// The strong side is first picked from the base and picked again from the total. Keeping the first
// choice here would multiply White's advantage by Black's factor of 0.
TEST(EvaluatePosition, ScaleIsRecomputedWhenTheTermsTurnTheScoreOver) {
  EvaluationTablesForTest tables;
  // The base favours Black (bare king: scale 0), the terms favour White (rook pawn: scale 1).
  const Position position = positionFromFen("8/8/8/8/8/3k4/P7/K7 w - - 0 1");
  const EvaluationTrace trace = tables.trace(position);
  ASSERT_LE(trace.baseScore, 0);
  ASSERT_GT(trace.totalScore, 0);
  EXPECT_EQ(trace.strongSide, BLACK);
  EXPECT_EQ(trace.scale, 0);
  EXPECT_EQ(trace.finalStrongSide, WHITE);
  EXPECT_EQ(trace.finalScale, 1);
  EXPECT_EQ(trace.result, trace.totalScore / 16);
}

// A total of -40 with factor 1 gives -2, as integer division drops the fraction. A right shift by
// four would give -3 and make the score depend on which side it is seen from.
TEST(EvaluatePosition, NegativeScoresAreDividedTowardZero) {
  EvaluationTablesForTest tables;
  int checked = 0;
  for (const Position& position : variedPositions()) {
    const EvaluationTrace trace = tables.trace(position);
    // Early exits and positions with no strong side are returned without scaling, so the formula
    // does not apply to them.
    if (trace.lazyExit || trace.strongSide < 0) continue;
    const int product = trace.totalScore * trace.finalScale;
    ASSERT_EQ(trace.result, product / 16);
    if (product < 0 && product % 16 != 0) {
      ASSERT_EQ(trace.result, -(-product / 16));
      ++checked;
    }
  }
  // The level-base position above: a negative total scaled by 1.
  const EvaluationTrace level = tables.trace(positionFromFen("8/8/8/8/8/8/P1k5/K7 b - - 0 1"));
  ASSERT_LT(level.totalScore, 0);
  ASSERT_NE(level.totalScore % 16, 0);
  EXPECT_EQ(level.result, -(-level.totalScore / 16));
  // Shows that at least one varied position had a negative product with a remainder, where the two
  // roundings differ.
  EXPECT_GT(checked, 0);
}

TEST(EvaluatePosition, TermsAddUpToTheResult) {
  EvaluationTablesForTest tables;
  for (const Position& position : variedPositions()) {
    const EvaluationTrace trace = tables.trace(position);
    if (trace.lazyExit || trace.strongSide < 0) continue;
    int opening = 0, endgame = 0;
    for (int term = 0; term < 5; ++term) {
      // Each term is stored per colour, and the sum is taken as White minus Black.
      opening += trace.termOpening[term][WHITE] - trace.termOpening[term][BLACK];
      endgame += trace.termEndgame[term][WHITE] - trace.termEndgame[term][BLACK];
    }
    int rest = blendScores(opening, endgame, trace.phase);
    // The blend is made from White's view and negated afterwards, so its rounding does not depend
    // on who is to move.
    if (position.activeColour == BLACK) rest = -rest;
    ASSERT_EQ(trace.restScore, rest);
    ASSERT_EQ(trace.totalScore, trace.baseScore + rest);
  }
}

TEST(EvaluatePosition, MalformedPositionsAreScoredWithoutTheTerms) {
  EvaluationTablesForTest tables;
  // Each of these lacks exactly one king a side or has a pawn on the first or last rank. The last
  // is the initial position with a white pawn on h1 for the rook, so one misplaced pawn is enough.
  const char* fens[] = {
      "8/8/8/8/8/8/8/8 w - - 0 1",                  // no kings
      "4k3/8/8/8/8/8/8/8 w - - 0 1",                // no white king
      "4k3/8/8/8/8/8/8/3KK3 w - - 0 1",             // two white kings
      "P3k3/8/8/8/8/8/8/4K2p w - - 0 1",            // pawns on the back ranks
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNP w - - 0 1",
  };
  for (const char* fen : fens) {
    const EvaluationTrace trace = tables.trace(positionFromFen(fen));
    EXPECT_EQ(trace.result, trace.baseScore) << fen;
    // -1 marks that no strong side was chosen, and with it no terms and no scaling.
    EXPECT_EQ(trace.strongSide, -1) << fen;
  }
}

}  // namespace

namespace {

TEST(EvaluatePosition, PawnHashEntryHoldsThePawnStructure) {
  eval_test::EvaluationTablesForTest tables;
  const Position position = eval_test::positionFromFen("4k3/8/2p5/8/2PP4/8/7P/4K3 w - - 0 1");
  const int score = tables.evaluate(position);
  // The low bits of the key choose the slot, which needs a table size that is a power of two.
  // Different keys can share a slot, so the full key is compared below.
  const PawnHashEntry& entry = tables.pawnHashTable[position.pawnHashKey & (PAWN_HASH_ENTRIES - 1)];
  EvaluationScratch scratch{};
  // analysePawns has to run first, since scorePawns works on the pawn sets it leaves in the
  // scratch record.
  analysePawns(position, scratch);
  scorePawns(position, scratch);
  ASSERT_EQ(entry.key, position.pawnHashKey);
  // The pawn attacks are not stored but made anew from the pawns (h2 wraps to no a-file square).
  const auto squares = [](std::initializer_list<Square> list) {
    Bitboard set = 0;
    for (const Square square : list) set |= Bitboard{1} << square;
    return set;
  };
  // c4 attacks b5 and d5, d4 attacks c5 and e5, and h2 attacks only g3.
  EXPECT_EQ(scratch.pawnAttacks[WHITE], squares({B5, C5, D5, E5, G3}));
  EXPECT_EQ(scratch.pawnAttacks[BLACK], squares({B5, D5}));
  for (int colour = WHITE; colour <= BLACK; ++colour) {
    EXPECT_EQ(squaresAttackedByPawns(position.piecesOfType[PAWN | colour], colour), scratch.pawnAttacks[colour]);
    EXPECT_EQ(entry.passedPawns[colour], scratch.passedPawns[colour]);
    EXPECT_EQ(entry.holes[colour], scratch.holes[colour]);
    EXPECT_EQ(entry.passerPotential[colour], scratch.passerPotential[colour]);
    EXPECT_EQ(entry.pawnOpeningScore[colour], scratch.openingScore[colour]);
    EXPECT_EQ(entry.pawnEndgameScore[colour], scratch.endgameScore[colour]);
  }
  // A hit trusts the stored scores: a changed endgame score moves the result (phase 256).
  tables.pawnHashTable[position.pawnHashKey & (PAWN_HASH_ENTRIES - 1)].pawnEndgameScore[WHITE] += 160;
  // The change arrives in full because White is to move and the factor is 16; with 8 it would be
  // 80.
  EXPECT_EQ(tables.evaluate(position), score + 160);
}

TEST(EvaluatePosition, KingSafetyOnlyAgainstQueens) {
  eval_test::EvaluationTablesForTest tables;
  struct Case {
    const char* fen;
    bool white;
    bool black;
  };
  // The second row adds only a white queen on d1 to the first, and only Black's entry becomes
  // nonzero: the term belongs to the side that faces the queen.
  const Case cases[] = {
      {"r1b1k2r/pppp1ppp/2n2n2/4p3/4P3/2N2N2/PPPP1PPP/R1B1K2R w KQkq - 0 1", false, false},
      {"r1b1k2r/pppp1ppp/2n2n2/4p3/4P3/2N2N2/PPPP1PPP/R1BQK2R w KQkq - 0 1", false, true},
      {"4k3/pppp1ppp/8/8/8/8/PPPP1PPP/3QK3 w - - 0 1", false, false},  // the queen has no company
  };
  for (const Case& c : cases) {
    const EvaluationTrace trace = tables.trace(eval_test::positionFromFen(c.fen));
    EXPECT_EQ(trace.termOpening[TRACE_KING_SAFETY][WHITE] != 0, c.white) << c.fen;
    EXPECT_EQ(trace.termOpening[TRACE_KING_SAFETY][BLACK] != 0, c.black) << c.fen;
  }
}

}  // namespace
