/*
 * Checks the search against known results: mates, draws by rule, stop requests, limits and exact
 * node counts. The usual path is to take a context from SearchFixture::setUp, set a limit on it,
 * run iterativeDeepening or mateSearch, and read the score that travels inside the move word
 * through orderingValue. The repetition test instead prepares the context by hand and calls
 * rootSearch directly. Limits and stop flags have to be set after setUp, because it resets them.
 */
#include "search/search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "board/legality.h"
#include "board/make_move.h"
#include "board/position.h"
#include "movegen/move_picker.h"
#include "protocol/uci_text.h"
#include "search/search_fixture.h"
#include "search/search_task.h"
#include "tools/game.h"

namespace {

// The low 16 bits are the move itself; the mask drops the score carried with it, so a scored and
// an unscored move give the same text.
std::string moveText(Move move) { return formatMove(move & 0xFFFF); }

// Sorting makes the comparison independent of the order in which the moves were found. Duplicates
// are kept, so a move listed twice fails the test.
std::vector<std::string> sortedMoves(const MoveList& list) {
  std::vector<std::string> moves;
  for (int i = 0; i < list.numberOfMoves; ++i) moves.push_back(moveText(list.moves[i]));
  std::sort(moves.begin(), moves.end());
  return moves;
}

struct MateCase {
  const char* fen;
  // Counts the mating side's own moves, so n moves are 2n - 1 plies.
  int moves;           // mate in this many moves for the side to move
  const char* first;   // the only mating first move within that length
};

// Mate distances and mating moves confirmed with an independent engine.
const MateCase MATES[] = {
    {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 1, "a1a8"},
    {"2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - 0 1", 2, "g3g6"},
    {"5k2/6pp/p1qN4/1p1p4/3P4/2PKP2Q/PP3r2/3R4 b - - 0 1", 2, "c6c4"},
    {"k4r2/1R4pb/1pQp1n1p/3P4/5p1P/3P2P1/r1q1R2K/8 w - - 0 1", 3, "b7b6"},
    {"r2rb1k1/pp1q1p1p/2n1p1p1/2bp4/5P2/PP1BPR1Q/1BPN2PP/R5K1 w - - 0 1", 4, "h3h7"},
    {"3q1rk1/p4pp1/2pb3p/3p4/6Pr/1PNQ4/P1PB1PP1/4RRK1 b - - 0 1", 5, "d6h2"},
};

TEST(Search, FindsMatesInOneToFiveWithTheirExactScore) {
  SearchFixture fixture;
  for (const MateCase& c : MATES) {
    SearchContext& context = fixture.setUp(c.fen);
    // Well above the 9 plies that the longest case, mate in five, needs, so it is the mate and not
    // this limit that ends the search.
    context.depthLimit = 20;
    const Move best = iterativeDeepening(context, nullptr);
    EXPECT_EQ(c.first, moveText(best)) << c.fen;
    // A mate score is 30000 less the plies to the mate, seen from the side to move whether White
    // or Black. Mate in three is 2 * 3 - 1 = 5 plies away and scores 29995.
    EXPECT_EQ(30000 - (2 * c.moves - 1), orderingValue(best)) << c.fen;
    // The search stops in the first iteration deep enough to see the mate.
    EXPECT_EQ(2 * c.moves - 1, context.iteration) << c.fen;
  }
}

TEST(MateSearch, CollectsExactlyTheMatingFirstMoves) {
  struct Case {
    const char* fen;
    // In moves, like the mate distances above, not in plies.
    int length;
    // Has to be in alphabetical order, since it is compared with the output of sortedMoves.
    std::vector<std::string> mating;
  } cases[] = {
      {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 1, {"a1a8"}},
      {"6k1/5ppp/8/8/8/8/8/R3R1K1 w - - 0 1", 1, {"a1a8", "e1e8"}},
      {"6k1/5ppp/8/8/8/8/8/R3R1K1 w - - 0 1", 3, {"a1a8", "e1e8"}},  // proved again deeper, listed once
      {"rn1qr1k1/1p2np2/2p3p1/8/1pPb4/7Q/PB1P1PP1/2KR1B1R w - - 0 1", 2, {"h3h8"}},
      {"6kr/1q2r1p1/1p2N1Q1/5p2/1P1p4/6R1/7P/2R3K1 w - - 0 1", 3, {"c1c8"}},
      {"3q1rk1/p4pp1/2pb3p/3p4/6Pr/1PNQ4/P1PB1PP1/4RRK1 b - - 0 1", 5, {"d6h2"}},
      {"3q1rk1/p4pp1/2pb3p/3p4/6Pr/1PNQ4/P1PB1PP1/4RRK1 b - - 0 1", 4, {}},  // needs five moves
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 2, {}},
  };
  SearchFixture fixture;
  for (const Case& c : cases) {
    SearchContext& context = fixture.setUp(c.fen);
    MoveList mateMoves;
    mateSearch(context, mateMoves, c.length);
    EXPECT_EQ(c.mating, sortedMoves(mateMoves)) << c.fen << " in " << c.length;
    for (int i = 0; i < mateMoves.numberOfMoves; ++i) {
      // The lowest score a mate within the length can have: for length 3 that is 30001 - 6 =
      // 29995, a mate on the fifth ply. A quicker mate scores higher, up to 29999 for mate in one,
      // hence a bound and not an equality.
      EXPECT_GE(orderingValue(mateMoves.moves[i]), 30001 - 2 * c.length);
    }
    // Without a proven mate the best move is still a legal one.
    EXPECT_TRUE(isLegalMove(context.rootPosition, context.bestMove & 0xFFFF)) << c.fen;
  }
}

TEST(MateSearch, AStopRequestEndsIt) {
  SearchFixture fixture;
  SearchContext& context = fixture.setUp("6kr/1q2r1p1/1p2N1Q1/5p2/1P1p4/6R1/7P/2R3K1 w - - 0 1");
  // Set before the search begins, so the request is already pending at its first check. The
  // position does have a mate in three, listed in the cases above, so an empty list here comes
  // from the stop and not from a lack of mates.
  context.stopWhenMoveFound = 1;
  MoveList mateMoves;
  mateSearch(context, mateMoves, 12);
  EXPECT_EQ(0, mateMoves.numberOfMoves);
  EXPECT_LT(context.nodes.load(), 10u);
}

TEST(Search, FiftyMoveRuleDrawsEvenAWonPosition) {
  SearchFixture fixture;
  // The half-move clock stands at 99 and White has neither a pawn move nor a capture to reset it.
  // No move mates at once either, so nothing comes before the draw.
  SearchContext& context = fixture.setUp("7k/8/5K2/8/8/8/8/1Q6 w - - 99 80");
  context.depthLimit = 6;
  const Move best = iterativeDeepening(context, nullptr);
  EXPECT_EQ(0, orderingValue(best));  // every move reaches a half-move clock of 100

  // The same pieces with the clock at zero must score as a win, which shows that the zero above
  // came from the clock alone. This is the same context object as before, so the first result has
  // to be checked before this call.
  SearchContext& fresh = fixture.setUp("7k/8/5K2/8/8/8/8/1Q6 w - - 0 80");
  fresh.depthLimit = 6;
  EXPECT_GT(orderingValue(iterativeDeepening(fresh, nullptr)), 29000);
}

TEST(Search, RepeatingAGamePositionScoresAsADraw) {
  SearchFixture fixture;
  fixture.setUp(START_FEN);
  Game game;
  // The knights go out and back, so the board is the start position again, but with four moves of
  // game history behind it.
  for (const char* text : {"g1f3", "g8f6", "f3g1", "f6g8"}) ASSERT_EQ(0, appendMove(game, parseCoordinateMove(text)));
  SearchContext& context = fixture.context();
  // The fixture's table pointers are kept across setUpFromGame and put back afterwards, so that
  // the search runs on the fixture's tables whatever that call leaves in the context.
  TranspositionTable* table = context.transpositionTable;
  PawnHashEntry* pawns = context.pawnHashTable;
  EvaluationCache* cache = context.evaluationCache;
  setUpFromGame(game, context);
  context.transpositionTable = table;
  context.pawnHashTable = pawns;
  context.evaluationCache = cache;
  // Without iterativeDeepening the test itself has to supply what rootSearch works from: the
  // iteration number, a previous score, the root list and the saved node state.
  context.iteration = 1;
  context.previousScore = -MATE_SCORE;
  MoveList rootList;
  buildRootList(context, rootList);
  saveNodeState(context);
  rootSearch(context, rootList);
  // 1. Nf3 returns to the position after the game's first move: a draw, exactly 0.
  for (int i = 0; i < rootList.numberOfMoves; ++i) {
    // rootSearch leaves each score in the list's own move words. Moves are looked up by text,
    // because their places in the list may change.
    const std::string text = moveText(rootList.moves[i]);
    if (text == "g1f3") {
      EXPECT_EQ(0, orderingValue(rootList.moves[i]));
    } else if (text == "b1c3") {
      // This move leads to a position the game has not had. Its score shows that the zero for g1f3
      // is a draw found by the search and not just a value left unset.
      EXPECT_NE(0, orderingValue(rootList.moves[i]));
    }
  }
  resetGame(game);
}

// A stop before any root move has a result ends the first iteration at once; the
// first root move is played and is the whole reported line.
TEST(Search, AStopDuringTheFirstIterationEndsItWithTheFirstRootMove) {
  SearchFixture fixture;
  SearchContext& context = fixture.setUp("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
  MoveList rootList;
  // Built separately and before the search, as the reference for which root move comes first.
  buildRootList(context, rootList);
  context.stopWhenMoveFound = 1;
  const Move best = iterativeDeepening(context, nullptr);
  EXPECT_EQ(1, context.iteration);
  EXPECT_LT(context.nodes.load(), 5u);
  EXPECT_TRUE(sameMove(rootList.moves[0], best));
  ASSERT_EQ(1, context.principalVariation.length);
  EXPECT_TRUE(sameMove(best, context.principalVariation.moves[0]));
}

TEST(Search, DepthAndNodeLimitsEndTheSearch) {
  SearchFixture fixture;
  SearchContext& byDepth = fixture.setUp(START_FEN);
  byDepth.depthLimit = 5;
  iterativeDeepening(byDepth, nullptr);
  EXPECT_EQ(5, byDepth.iteration);

  // Resets the shared context, the depth limit included, so only the node limit is left to end
  // this search. The depth result must be read before this line.
  SearchContext& byNodes = fixture.setUp(START_FEN);
  byNodes.nodeLimit = 20000;
  iterativeDeepening(byNodes, nullptr);
  EXPECT_GE(byNodes.nodes.load(), 20000u);
  // The search may run past its limit, but by fewer than 1000 nodes.
  EXPECT_LT(byNodes.nodes.load(), 21000u);
}

TEST(Search, RestrictedRootMovesAreTheOnlyOnesSearched) {
  SearchFixture fixture;
  SearchContext& context = fixture.setUp(START_FEN);
  context.depthLimit = 4;
  context.allowedRootMoves[0] = static_cast<std::uint16_t>(parseCoordinateMove("a2a3"));
  context.allowedRootMoves[1] = static_cast<std::uint16_t>(parseCoordinateMove("h2h3"));
  // The array counts only up to this number; setUp leaves it at zero, which restricts nothing.
  context.numberOfAllowedRootMoves = 2;
  const std::string best = moveText(iterativeDeepening(context, nullptr));
  EXPECT_TRUE(best == "a2a3" || best == "h2h3") << best;
  // Two of the twenty legal first moves are left, so the restriction acts on the root list itself
  // and not just on the choice of the best move.
  EXPECT_EQ(2, context.numberOfRootMoves);
}

}  // namespace

namespace {

// Fixed-depth searches on one thread with cleared tables visit exactly the same
// tree every time; a change of these counts means the search itself changed.
TEST(Search, FixedDepthNodeCountsAreReproducible) {
  struct Case {
    const char* fen;
    std::uint64_t nodes;
    const char* best;
    int score;
  } cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 37082, "g1f3", 25},
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 808495, "e2a6", -89},
      {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 51071, "b4f4", 5},
      {"4k3/2p5/p2p4/P2P4/1PP3p1/7p/7P/4K3 w - - 0 1", 9030, "e1f2", 203},
  };
  SearchFixture fixture;
  for (const Case& c : cases) {
    // The second run follows a full search on the same fixture. Equal counts show that nothing
    // left over from the first run changes the tree.
    for (int run = 0; run < 2; ++run) {
      SearchContext& context = fixture.setUp(c.fen);
      context.depthLimit = 8;
      const Move best = iterativeDeepening(context, nullptr);
      EXPECT_EQ(c.nodes, context.nodes.load()) << c.fen;
      EXPECT_EQ(c.best, moveText(best)) << c.fen;
      EXPECT_EQ(c.score, orderingValue(best)) << c.fen;
    }
  }
}

}  // namespace

namespace {

// The same at other depths, over positions of the bench list: endgames to depth 10,
// middlegames with castling, promotions and mates in the air to depths 6 and 7.
TEST(Search, NodeCountsOfBenchPositionsAtSeveralDepths) {
  struct Case {
    const char* fen;
    int depth;
    std::uint64_t nodes;
    const char* best;
    // From the side to move's view, so -472 with Black to move means that Black stands worse. The
    // 29993 in the last case is a mate: 30000 - 7 plies, mate in four, which depth 7 is just
    // enough to see.
    int score;
  } cases[] = {
      {"4k3/2p5/p2p4/P2P4/1PP3p1/7p/7P/4K3 w - - 0 1", 10, 24986, "e1f2", 242},
      {"1r4k1/6p1/7p/8/8/8/1Pp3PP/2R3K1 b - - 0 40", 10, 113683, "b8b2", 34},
      {"8/8/1P6/5pr1/8/4R3/7k/2K5 w - - 0 1", 10, 238746, "e3f3", 145},
      {"6k1/p3q2p/1nr3pB/8/3Q1P2/6P1/PP5P/3R2K1 b - - 0 1", 9, 45411, "c6d6", 0},
      {"3rr1k1/pp3pp1/1qn2np1/8/3p4/PP1R1P2/2P1NQPP/R1B3K1 b - - 0 1", 7, 54723, "c6e5", 144},
      {"5rk1/1ppb3p/p1pb4/6q1/3P1p1r/2P1R2P/PP1BQ1P1/5RKN w - - 0 1", 7, 29443, "e3g3", 297},
      {"r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3KR2 b Qq - 0 1", 6, 51099, "c5c4", -472},
      {"2kr3r/pp1q1ppp/5n2/1Nb5/2Pp1B2/7Q/P4PPP/1R3RK1 w - - 0 1", 6, 33430, "h3f3", 31},
      {"r1b2rk1/pp1p1pp1/1b1p2B1/n1qQ2p1/8/5N2/P3RPPP/4R1K1 w - - 0 1", 7, 11848, "d5f7", 29993},
  };
  SearchFixture fixture;
  for (const Case& c : cases) {
    // All cases share one fixture, so each count also depends on setUp clearing what the case
    // before it stored.
    SearchContext& context = fixture.setUp(c.fen);
    context.depthLimit = c.depth;
    const Move best = iterativeDeepening(context, nullptr);
    EXPECT_EQ(c.nodes, context.nodes.load()) << c.fen;
    EXPECT_EQ(c.best, moveText(best)) << c.fen;
    EXPECT_EQ(c.score, orderingValue(best)) << c.fen;
  }
}

}  // namespace
