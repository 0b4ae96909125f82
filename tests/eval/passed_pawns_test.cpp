#include "eval/passed_pawns.h"

#include <gtest/gtest.h>

#include <cstring>

#include "eval/eval_test_support.h"
#include "movegen/static_exchange.h"
#include "sample_positions.h"

namespace {

using eval_test::positionFromFen;
using eval_test::preparedScratch;

struct PasserCase {
  const char* fen;
  int opening[2];
  int endgame[2];
  const char* what;
};

// Worked by hand: v starts at 120; then the unstoppable tests (920), free advance
// (+60), king distances, material, connection; the endgame gets 20 plus T[r] * v / 256.
TEST(PassedPawns, Cases) {
  const PasserCase cases[] = {
      // e5 against the king a5, outside the square: v = 920 + 80 - 25 = 975; 20 + 293.
      {"8/8/8/k3P3/8/8/8/K7 w - - 0 1", {28, 0}, {313, 0}, "rule of the square, pawn's side to move"},
      // With Black to move the square of e4 holds a5: v = 120 + 60 + 52 - 25 = 207; 20 + 62.
      {"8/8/8/k3P3/8/8/8/K7 b - - 0 1", {28, 0}, {82, 0}, "rule of the square, other side to move"},
      // An own bishop on the pawn's path spoils the rule: 120 + 60 + 80 - 25 = 235; 20 + 71.
      {"8/4B3/8/k3P3/8/8/8/K7 w - - 0 1", {28, 0}, {91, 0}, "own piece in front"},
      // Stop square held by a knight: no free advance, held back with a bishop of the other
      // colour than e6: 120 + 26 - 25 - 10 = 111; 20 + 33.
      {"6k1/8/4n3/4P3/8/8/8/2B3K1 w - - 0 1", {28, 0}, {53, 0}, "occupied stop square"},
      // The same with e6 free: 120 + 60 + 26 - 25 = 181; 20 + 54.
      {"6k1/8/n7/4P3/8/8/8/2B3K1 w - - 0 1", {28, 0}, {74, 0}, "free stop square"},
      // e6 free but covered by the d8 knight: the exchange loses the pawn.
      {"3n2k1/8/8/4P3/8/8/8/2B3K1 w - - 0 1", {28, 0}, {53, 0}, "stop square covered"},
      // d5 and e5 side by side against a rook: each +20 for the connection, -10 for
      // having no heavy piece: e5 120 + 60 + 39 - 25 - 10 + 20 = 204 (61), d5 245 (74).
      {"r6k/8/8/3PP3/8/8/8/K7 w - - 0 1", {56, 0}, {175, 0}, "connected passers"},
  };
  for (const PasserCase& c : cases) {
    SCOPED_TRACE(c.what);
    Position position = positionFromFen(c.fen);
    const Position before = position;
    EvaluationScratch scratch = preparedScratch(position);
    evaluatePassedPawns(position, scratch);
    EXPECT_EQ(std::memcmp(&position, &before, sizeof position), 0) << "the position must be restored";
    for (int colour = WHITE; colour <= BLACK; ++colour) {
      EXPECT_EQ(scratch.openingScore[colour], c.opening[colour]);
      EXPECT_EQ(scratch.endgameScore[colour], c.endgame[colour]);
    }
  }
}

// The unstoppable value shows as the difference against the same pawn that has to run.
TEST(PassedPawns, EscortedPawnCountsAsUnstoppable) {
  Position escorted = positionFromFen("8/5K2/5P2/8/8/8/8/k7 b - - 0 1");
  EvaluationScratch scratch = preparedScratch(escorted);
  evaluatePassedPawns(escorted, scratch);
  // f6: r = 5, T = 154; Kf7 stands on the stop square, so only the enemy king's distance adds.
  const int kingDistance = evaluationTables.passerKingDistance[BLACK + 2 * WHITE][F6][A1];
  EXPECT_EQ(scratch.endgameScore[WHITE], 20 + (154 * (920 + kingDistance) + 128) / 256);
}

TEST(PassedPawns, BlackPassersMirrorWhite) {
  Position white = positionFromFen("r6k/8/8/3PP3/8/8/8/K7 w - - 0 1");
  Position black = eval_test::mirrored(white);
  EvaluationScratch whiteScratch = preparedScratch(white);
  EvaluationScratch blackScratch = preparedScratch(black);
  evaluatePassedPawns(white, whiteScratch);
  evaluatePassedPawns(black, blackScratch);
  EXPECT_EQ(blackScratch.openingScore[BLACK], whiteScratch.openingScore[WHITE]);
  EXPECT_EQ(blackScratch.endgameScore[BLACK], whiteScratch.endgameScore[WHITE]);
}

// The free-advance test skips the exchange when the stop square's attackers decide it:
// it must agree with the exchange for every pawn step, both colours, in random positions.
TEST(PassedPawns, TheStepTestAgreesWithTheExchange) {
  initializeEngineForTests();
  int steps = 0;
  int safe = 0;
  for (Position& position : sample_positions::randomWalks(sample_positions::builtInFens(), 8, 80, 2, 20261222)) {
    for (Bitboard pawns = position.piecesOfType[WHITE_PAWN] | position.piecesOfType[BLACK_PAWN]; pawns;) {
      const Square pawn = popHighestSquare(pawns);
      const bool white = colourOf(position.board[pawn]) == WHITE;
      const Square stop = white ? pawn + 8 : pawn - 8;
      if (position.board[stop] != NO_PIECE) continue;
      const Piece promotion = (rankOf(stop) == 7 || rankOf(stop) == 0) ? QUEEN : 0;
      const bool expected = staticExchangeAtLeast(position, makeMoveWord(pawn, stop, promotion), 0);
      const bool stepIsSafe = white ? pawnStepIsSafe<WHITE>(position, pawn) : pawnStepIsSafe<BLACK>(position, pawn);
      ASSERT_EQ(expected, stepIsSafe) << "pawn " << pawn;
      steps += 1;
      safe += expected;
    }
  }
  EXPECT_GT(safe, 1000);
  EXPECT_GT(steps - safe, 1000);
}

}  // namespace
