#include "eval/pawn_structure.h"

#include <gtest/gtest.h>

#include <initializer_list>

#include "eval/eval_test_support.h"

namespace {

using eval_test::positionFromFen;

Bitboard squares(std::initializer_list<Square> list) {
  Bitboard set = 0;
  for (Square square : list) set |= Bitboard{1} << square;
  return set;
}

struct Analysis {
  EvaluationScratch scratch{};
  int opening[2];
  int endgame[2];
};

Analysis analyse(const char* fen) {
  const Position position = positionFromFen(fen);
  Analysis result;
  analysePawns(position, result.scratch);
  scorePawns(position, result.scratch);
  for (int colour = WHITE; colour <= BLACK; ++colour) {
    result.opening[colour] = result.scratch.openingScore[colour];
    result.endgame[colour] = result.scratch.endgameScore[colour];
  }
  return result;
}

TEST(PawnStructure, InitialPositionHasNothingToScore) {
  const Analysis a = analyse(START_FEN);
  for (int colour = WHITE; colour <= BLACK; ++colour) {
    EXPECT_EQ(a.scratch.weakPawns[colour], 0u);
    EXPECT_EQ(a.scratch.doubledPawns[colour], 0u);
    EXPECT_EQ(a.scratch.passedPawns[colour], 0u);
    EXPECT_EQ(a.scratch.candidatePawns[colour], 0u);
    EXPECT_EQ(a.scratch.fixedAdvancedPawns[colour], 0u);
    EXPECT_EQ(a.scratch.holes[colour], 0u);
    EXPECT_EQ(a.scratch.passerPotential[colour], 0);
    EXPECT_EQ(a.opening[colour], 0);
    EXPECT_EQ(a.endgame[colour], 0);
  }
  EXPECT_EQ(a.scratch.pawnAttacks[WHITE], bitboards.rankMask[2]);
  EXPECT_EQ(a.scratch.pawnAttacks[BLACK], bitboards.rankMask[5]);
}

TEST(PawnStructure, OnlyTheFrontPawnOfAFileCanBePassed) {
  const Analysis a = analyse("4k3/5P2/8/5P2/8/8/8/4K3 w - - 0 1");
  EXPECT_EQ(a.scratch.passedPawns[WHITE], squares({F7}));
  EXPECT_EQ(a.scratch.doubledPawns[WHITE], squares({F5}));
  // Two pawns side by side on one file: the rear one is the doubled one.
  const Analysis b = analyse("4k3/8/8/8/8/5P2/5P2/4K3 w - - 0 1");
  EXPECT_EQ(b.scratch.doubledPawns[WHITE], squares({F2}));
  EXPECT_EQ(b.scratch.passedPawns[WHITE], squares({F3}));
  // Doubled: -10/-20 each; the pair is also isolated (f2 not exposed as doubled: -10).
  EXPECT_EQ(b.opening[WHITE], -10 - 10 - 20);
  EXPECT_EQ(b.endgame[WHITE], -20 - 20 - 20);
}

TEST(PawnStructure, LevelEnemyPawnOnTheNextFileDoesNotStopAPasser) {
  const Analysis a = analyse("4k3/8/8/6Pp/8/8/8/4K3 w - - 0 1");
  EXPECT_EQ(a.scratch.passedPawns[WHITE], squares({G5}));
  EXPECT_EQ(a.scratch.passedPawns[BLACK], squares({H5}));
  EXPECT_EQ(a.scratch.passerPotential[WHITE], 1);
  // A black pawn one rank further up does attack g6 on the path.
  const Analysis b = analyse("4k3/8/7p/6P1/8/8/8/4K3 w - - 0 1");
  EXPECT_EQ(b.scratch.passedPawns[WHITE], 0u);
}

TEST(PawnStructure, WeakPawnCases) {
  struct Case {
    const char* fen;
    Bitboard weakWhite;
    const char* what;
  };
  const Case cases[] = {
      {"4k3/8/8/8/2P5/1P6/P7/4K3 w - - 0 1", 0, "chain a2 b3 c4"},
      {"4k3/8/8/8/8/8/7P/4K3 w - - 0 1", squares({H2}), "lone h2"},
      {"4k3/8/8/8/3P1P2/4P3/8/4K3 w - - 0 1", 0, "e3 can step safely to e4"},
      {"4k3/8/8/3p4/3P1P2/4P3/8/4K3 w - - 0 1", squares({E3}), "e4 attacked by d5: e3 backward"},
      {"4k3/8/8/8/3P4/8/2P5/4K3 w - - 0 1", 0, "c2 can double-step beside d4"},
      {"4k3/8/8/1p6/3P4/8/2P5/4K3 w - - 0 1", squares({C2}), "c4 attacked by b5"},
      {"4k3/8/8/8/3P4/2p5/2P5/4K3 w - - 0 1", squares({C2}), "c3 blocked by a pawn"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(analyse(c.fen).scratch.weakPawns[WHITE], c.weakWhite) << c.what;
  }
}

TEST(PawnStructure, WeakPawnScores) {
  // Lone h2: isolated and exposed.
  Analysis a = analyse("4k3/8/8/8/8/8/7P/4K3 w - - 0 1");
  EXPECT_EQ(a.opening[WHITE], -20);
  EXPECT_EQ(a.endgame[WHITE], -20);
  // Backward e3 on an open file: -16/-10; the isolated d5 stands in front of d4: -10/-20.
  a = analyse("4k3/8/8/3p4/3P1P2/4P3/8/4K3 w - - 0 1");
  EXPECT_EQ(a.opening[WHITE], -16);
  EXPECT_EQ(a.endgame[WHITE], -10);
  EXPECT_EQ(a.opening[BLACK], -10);
  EXPECT_EQ(a.endgame[BLACK], -20);
  // Isolated d3 behind the wedge c5-d6-e5: -10/-20 and -6/-6 more in its shadow.
  a = analyse("4k3/8/3p4/2p1p3/8/3P4/8/4K3 w - - 0 1");
  EXPECT_EQ(a.scratch.wedgeShadow[WHITE], squares({D1, D2, D3, D4}));
  EXPECT_EQ(a.scratch.weakPawns[WHITE], squares({D3}));
  EXPECT_EQ(a.opening[WHITE], -16);
  EXPECT_EQ(a.endgame[WHITE], -26);
}

TEST(PawnStructure, CandidatePawns) {
  // d4 with c4 beside it against the lone c6: one supporter, one sentry.
  const Analysis a = analyse("4k3/8/2p5/8/2PP4/8/8/4K3 w - - 0 1");
  EXPECT_EQ(a.scratch.candidatePawns[WHITE], squares({D4}));
  EXPECT_EQ(a.opening[WHITE], 10);
  EXPECT_EQ(a.endgame[WHITE], 20);
  EXPECT_EQ(a.opening[BLACK], -10);  // c6 isolated, not exposed
  EXPECT_EQ(a.endgame[BLACK], -20);
  // Two sentries against one supporter: no bonus, though still a candidate by shape.
  const Analysis b = analyse("4k3/8/2p1p3/8/2PP4/8/8/4K3 w - - 0 1");
  EXPECT_EQ(b.scratch.candidatePawns[WHITE], squares({D4}));
  EXPECT_EQ(b.opening[WHITE], 0);
  EXPECT_EQ(b.endgame[WHITE], 0);
  // The mirror for Black: d5 beside c5 against the lone c3.
  const Analysis c = analyse("4k3/8/8/2pp4/8/2P5/8/4K3 w - - 0 1");
  EXPECT_EQ(c.scratch.candidatePawns[BLACK], squares({D5}));
  EXPECT_EQ(c.opening[BLACK], 10);
  EXPECT_EQ(c.endgame[BLACK], 20);
  // Attacked by c7 and defended by nothing: no bonus.
  const Analysis d = analyse("4k3/2p5/2PP4/8/8/8/8/4K3 w - - 0 1");
  EXPECT_EQ(d.scratch.candidatePawns[WHITE], squares({D6}));
  EXPECT_EQ(d.opening[WHITE], 0);
}

TEST(PawnStructure, CandidateBonusByRank) {
  struct Case {
    const char* fen;
    int opening;
    int endgame;
  };
  // d-pawn with a c-pawn beside it and a lone black c-pawn further up.
  const Case cases[] = {
      {"4k3/2p5/8/8/8/8/2PP4/4K3 w - - 0 1", 5, 10},
      {"4k3/2p5/8/8/8/2PP4/8/4K3 w - - 0 1", 5, 10},
      {"4k3/2p5/8/8/2PP4/8/8/4K3 w - - 0 1", 10, 20},
      {"4k3/2p5/8/2PP4/8/8/8/4K3 w - - 0 1", 20, 40},
      {"4k3/2p5/2PP4/4P3/8/8/8/4K3 w - - 0 1", 35, 70},  // d6 defended by e5 against c7
  };
  for (const Case& c : cases) {
    const Analysis a = analyse(c.fen);
    ASSERT_EQ(getNumberOfSetSquares(a.scratch.candidatePawns[WHITE]), 1) << c.fen;
    EXPECT_EQ(a.opening[WHITE], c.opening) << c.fen;
    EXPECT_EQ(a.endgame[WHITE], c.endgame) << c.fen;
  }
}

TEST(PawnStructure, HolesAndFixedPawns) {
  const Analysis a = analyse("4k3/8/8/8/2P1P3/8/3P4/4K3 w - - 0 1");
  EXPECT_EQ(a.scratch.holes[WHITE], squares({D3, D4}));
  const Analysis b = analyse("4k3/8/4p3/4P3/3P4/8/8/4K3 w - - 0 1");
  EXPECT_EQ(b.scratch.fixedAdvancedPawns[WHITE], squares({E5}));
  EXPECT_EQ(b.scratch.passedPawns[WHITE], 0u);
  EXPECT_EQ(b.scratch.candidatePawns[WHITE], 0u);
  EXPECT_EQ(b.scratch.passerPotential[WHITE], 1);
  EXPECT_EQ(b.scratch.passerPotential[BLACK], 0);
}

TEST(PawnStructure, ClearingEmptiesEveryKey) {
  std::unique_ptr<PawnHashEntry[]> table(new PawnHashEntry[PAWN_HASH_ENTRIES]);
  for (int i = 0; i < PAWN_HASH_ENTRIES; ++i) table[i].key = 0x1234u + i;
  clearPawnHashTable(table.get());
  for (int i = 0; i < PAWN_HASH_ENTRIES; ++i) ASSERT_EQ(table[i].key, 0u);
}

}  // namespace
