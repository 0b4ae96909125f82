/*
 * Checks the king safety term: the shelter value of a king square, the condition that switches the
 * term on, and the penalty that joins attack, queen distance and shelter. The penalty tests
 * prepare a scratch from a position, may set the attacker counts by hand, run
 * evaluateActiveKingsSafety and read the opening score of the king's side. The shelter part passes
 * through a cache held in the evaluation tables, so whether tests share those tables or build new
 * ones decides what can be found there.
 */
#include "eval/king_safety.h"

#include <gtest/gtest.h>

#include "board/zobrist.h"
#include "eval/eval_test_support.h"

namespace {

using eval_test::EvaluationTablesForTest;
using eval_test::positionFromFen;
using eval_test::preparedScratch;

TEST(ShelterValue, Cases) {
  struct Case {
    const char* fen;
    int colour;
    Square king;
    int value;
    const char* what;
  };
  // The figures fit a cost of 36 per file, less 36 for a pawn on its second rank or 25 on its
  // third, with the king's own file counted twice: f2 g3 h3 gives 0 + 22 + 11 = 33. A sum of 0
  // becomes 11 before the storm is added, hence 31 and not 20 with a pawn on h4.
  const Case cases[] = {
      {"6k1/8/8/8/8/8/5PPP/6K1 w - - 0 1", WHITE, G1, 11, "f2 g2 h2: 72 - 36 - 36 + 0 + 0 becomes 11"},
      {"6k1/5ppp/8/8/8/8/8/6K1 w - - 0 1", BLACK, G8, 11, "the same for Black"},
      {"6k1/8/8/8/8/8/8/6K1 w - - 0 1", WHITE, G1, 144, "no pawns: 72 + 36 + 36"},
      {"6k1/8/8/8/7p/8/5PPP/6K1 w - - 0 1", WHITE, G1, 31, "storm pawn on h4: +20"},
      {"6k1/8/8/8/8/7p/5PPP/6K1 w - - 0 1", WHITE, G1, 41, "storm pawn on h3: +30"},
      {"6k1/8/8/8/8/6PP/5P2/6K1 w - - 0 1", WHITE, G1, 33, "f2 g3 h3: 72 - 25 - 25 + 0 + 11"},
      {"6k1/8/8/8/8/8/5PPP/6K1 w - - 0 1", WHITE, C1, 144, "measured at c1 with no pawns there"},
  };
  for (const Case& c : cases) {
    // The king square is an argument, not read from the position, so a square the king does not
    // stand on can be measured too, as the c1 case does.
    EXPECT_EQ(shelterValue(positionFromFen(c.fen), c.colour, c.king), c.value) << c.what;
  }
}

// The colour passed is that of the king in danger, and the enemy's pieces decide. In the last case
// Black's queen and rook switch the term on for White's king, while White, without a queen, leaves
// Black's king unrated.
TEST(KingSafety, ActiveOnlyAgainstAQueenWithCompany) {
  struct Case {
    const char* fen;
    bool white;
    bool black;
  };
  const Case cases[] = {
      {START_FEN, true, true},
      {"4k3/pppppppp/8/8/8/8/PPPPPPPP/RN2K1NR w - - 0 1", false, false},  // no queens at all
      {"3qk3/pppppppp/8/8/8/8/PPPPPPPP/RN2K1NR w - - 0 1", false, false},  // queen alone
      {"r2qk3/pppppppp/8/8/8/8/PPPPPPPP/RN2K1NR w - - 0 1", true, false},
  };
  for (const Case& c : cases) {
    const Position position = positionFromFen(c.fen);
    EXPECT_EQ(kingSafetyActive(position, WHITE), c.white) << c.fen;
    EXPECT_EQ(kingSafetyActive(position, BLACK), c.black) << c.fen;
  }
}

struct KingCase {
  const char* fen;
  int attackers;  // found by the piece terms, set into the scratch
  int weight;
  int attackAndQueen;  // the expected attack and queen-distance terms
  const char* what;
};

TEST(KingSafety, AttackQueenDistanceAndShelter) {
  // The attack term reads kingAttackScale at the attacker count, the queen term one entry further
  // on. One attacker gives 0 * 20 / 256 = 0 for the attack but 128 * 15 * 8 / 256 = 60 for the
  // queen; two give 50 + 6. The index stops at 16, so 20 attackers use the full 256. The h3 pawn
  // raises the count from 0 to 1, which shows only in the queen term.
  const KingCase cases[] = {
      // No white queen: distance 15.
      {"rq4k1/8/8/8/8/8/5PPP/6K1 w - - 0 1", 0, 0, 0, "no attacker: scale 0 for both terms"},
      {"rq4k1/8/8/8/8/8/5PPP/6K1 w - - 0 1", 1, 20, 0 + 128 * 15 * 8 / 256, "one attacker"},
      {"rq4k1/8/8/8/8/8/5PPP/6K1 w - - 0 1", 20, 1000, 1000 + 120, "more than 16 attackers"},
      {"rq4k1/8/8/8/8/8/5PPP/3Q2K1 w - - 0 1", 1, 20, 0 + 128 * 3 * 8 / 256, "own queen three steps away"},
      {"rq4k1/8/8/8/8/8/5PPP/6KQ w - - 0 1", 2, 100, 128 * 100 / 256 + 192 * 1 * 8 / 256, "two attackers"},
      {"rq4k1/8/8/8/8/8/5PpP/6K1 w - - 0 1", 0, 0, 0, "a pawn in front of the king is left out"},
      {"rq4k1/8/8/8/8/7p/5PPP/6K1 w - - 0 1", 0, 0, 128 * 15 * 8 / 256, "a pawn on h3 counts as an attacker"},
  };
  for (const KingCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Built anew for each case, so no shelter stored by an earlier case can be found.
    EvaluationTablesForTest tables;
    const Position position = positionFromFen(c.fen);
    EvaluationScratch scratch = preparedScratch(position);
    ASSERT_TRUE(scratch.kingSafetyActive[WHITE]);
    ASSERT_FALSE(scratch.kingSafetyActive[BLACK]);
    // Attack data is filed under the attacking side, whereas the resulting penalty goes to the
    // score of the king's side. It has to be set after preparedScratch, which supplies the whole
    // scratch.
    scratch.kingAttackers[BLACK] = c.attackers;
    scratch.kingAttackWeight[BLACK] = c.weight;
    evaluateActiveKingsSafety(position, scratch, tables.evaluationCache.get());
    // The shelter is taken from shelterValue itself, so this checks the sum and its sign; the
    // shelter numbers are pinned by the ShelterValue cases.
    EXPECT_EQ(scratch.openingScore[WHITE], -(c.attackAndQueen + shelterValue(position, WHITE, G1)));
    EXPECT_EQ(scratch.endgameScore[WHITE], 0);
    EXPECT_EQ(scratch.openingScore[BLACK], 0);
  }
}

TEST(KingSafety, ShelterAveragesWithTheBestCastlingSquare) {
  const char* fen = "r2qk3/8/8/8/8/8/PPP2PPP/R3K2R w KQ - 0 1";
  EvaluationTablesForTest tables;
  const Position position = positionFromFen(fen);
  EvaluationScratch scratch = preparedScratch(position);
  ASSERT_FALSE(scratch.kingSafetyActive[BLACK]);
  evaluateActiveKingsSafety(position, scratch, tables.evaluationCache.get());
  const int here = shelterValue(position, WHITE, E1);
  const int best = std::min({here, shelterValue(position, WHITE, G1), shelterValue(position, WHITE, C1)});
  // Without a better castling square the average would equal the plain value, and the next check
  // could not tell them apart.
  ASSERT_LT(best, here);
  EXPECT_EQ(scratch.openingScore[WHITE], -((here + best) / 2));

  // Without the rights the king is measured where it stands.
  const Position noRights = positionFromFen("r2qk3/8/8/8/8/8/PPP2PPP/R3K2R w - - 0 1");
  // The same tables are used again with the same pawns and king square. The averaged shelter
  // stored above must not be found here, so the cache key has to depend on the castling rights.
  EvaluationScratch other = preparedScratch(noRights);
  evaluateActiveKingsSafety(noRights, other, tables.evaluationCache.get());
  EXPECT_EQ(other.openingScore[WHITE], -here);
}

TEST(KingSafety, ShelterComesFromTheCacheWhenTheKeyMatches) {
  const Position position = positionFromFen("rq4k1/8/8/8/8/8/5PPP/6K1 w - - 0 1");
  EvaluationTablesForTest tables;
  const std::uint64_t key = position.pawnHashKey ^ zobristKeys[0][G1] ^ zobristKeys[2][16];
  // Masking with the size minus one picks a slot only if the number of entries is a power of two.
  // The reference lets the test see and alter what the evaluation stores there.
  EvaluationCacheEntry& entry = tables.evaluationCache->shelterCache[key & (SHELTER_CACHE_ENTRIES - 1)];

  EvaluationScratch first = preparedScratch(position);
  evaluateActiveKingsSafety(position, first, tables.evaluationCache.get());
  EXPECT_EQ(entry.key, key);
  EXPECT_EQ(entry.shelterValue, 11);

  // With no attackers the shelter is the whole penalty, so a made-up 500 in the score proves the
  // value was read from the slot and not computed again.
  entry.shelterValue = 500;  // a stored value is trusted
  EvaluationScratch second = preparedScratch(position);
  evaluateActiveKingsSafety(position, second, tables.evaluationCache.get());
  EXPECT_EQ(second.openingScore[WHITE], -500);

  entry.key ^= 1;  // another key in the slot is recomputed and overwritten
  EvaluationScratch third = preparedScratch(position);
  evaluateActiveKingsSafety(position, third, tables.evaluationCache.get());
  EXPECT_EQ(third.openingScore[WHITE], -11);
  EXPECT_EQ(entry.key, key);

  // The black king's key uses the other rows.
  const Position black = positionFromFen("6k1/5ppp/8/8/8/8/8/RQ4K1 b - - 0 1");
  const std::uint64_t blackKey = black.pawnHashKey ^ zobristKeys[1][G8] ^ zobristKeys[2][32];
  EvaluationScratch scratch = preparedScratch(black);
  ASSERT_TRUE(scratch.kingSafetyActive[BLACK]);
  ASSERT_FALSE(scratch.kingSafetyActive[WHITE]);
  evaluateActiveKingsSafety(black, scratch, tables.evaluationCache.get());
  EXPECT_EQ(tables.evaluationCache->shelterCache[blackKey & (SHELTER_CACHE_ENTRIES - 1)].key, blackKey);
  EXPECT_EQ(scratch.openingScore[BLACK], -11);

  // A nonzero key in the very last slot reveals a clear that stops short of the table's end.
  tables.evaluationCache->termsCache[TERMS_CACHE_ENTRIES - 1].key = 1;
  clearEvaluationCache(tables.evaluationCache.get());
  for (const EvaluationCacheEntry& shelter : tables.evaluationCache->shelterCache) ASSERT_EQ(shelter.key, 0u);
  for (const TermsCacheEntry& terms : tables.evaluationCache->termsCache) ASSERT_EQ(terms.key, 0u);
}

}  // namespace
