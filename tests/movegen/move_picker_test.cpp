#include "movegen/move_picker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "board/legality.h"
#include "board/move_text.h"
#include "board/position.h"
#include "movegen/history.h"
#include "test_support.h"

namespace {

std::string moveText(Move move) { return formatMove(move); }

Move parseMove(const std::string& text) { return parseCoordinateMove(text); }

// A node's picker on a fresh context, with the killers and history chosen by the test.
struct PickerFixture {
  std::unique_ptr<SearchContext> context;
  std::vector<std::uint16_t> history = std::vector<std::uint16_t>(HISTORY_SIZE, 0);
  MoveList list{};

  explicit PickerFixture(const char* fen) : context(contextFromFen(fen)) {
    PlyRecord& record = context->plyRecords[0];
    record.killerMove[0] = record.killerMove[1] = NO_MOVE;
    record.inheritedKiller[0] = record.inheritedKiller[1] = NO_MOVE;
  }
  PlyRecord& record() { return context->plyRecords[0]; }
  std::int32_t killer(const char* move) { return killerWord(context->position, parseMove(move)); }
  void start(int stageList, const char* hashMove = nullptr) {
    startMoveList(list, context->position, record(), hashMove ? parseMove(hashMove) : NO_MOVE, history.data(),
                  stageList, hashMove != nullptr);
  }
  // Every move the picker hands out, as "move" or "move@stage".
  std::vector<std::string> pickAll(bool withStage = false) {
    std::vector<std::string> moves;
    for (Move move = pickNextMove(list); move != NO_MOVE; move = pickNextMove(list)) {
      std::string text = moveText(move);
      if (withStage) text.append("@").append(std::to_string(currentStage(list)));
      moves.push_back(text);
    }
    return moves;
  }
};

// "move@stage", as pickAll(true) writes it.
std::string inStage(const char* move, int stage) {
  std::string text = move;
  return text.append("@").append(std::to_string(stage));
}

std::set<std::string> legalMoveSet(SearchContext& context) {
  MoveList list;
  getLegalMoves(context, list);
  std::set<std::string> moves;
  for (int i = 0; i < list.numberOfMoves; ++i) moves.insert(moveText(list.moves[i]));
  return moves;
}

// Pawn takes pawn (good), queen takes a pawn guarded by a pawn (bad), castling rights.
constexpr const char* ORDER_FEN = "4k3/8/2p5/3p4/4P3/8/8/3QK2R w K - 0 1";

TEST(MovePicker, NormalListOrder) {
  PickerFixture f(ORDER_FEN);
  f.history[historyIndex(f.context->position, parseMove("e1f2"))] = 10;
  f.record().killerMove[0] = f.killer("h1h5");
  f.record().killerMove[1] = f.killer("d1a4");
  f.start(STAGE_LIST_NORMAL, "e1g1");
  const std::vector<std::string> moves = f.pickAll(true);
  ASSERT_GE(moves.size(), 6u);
  EXPECT_EQ(inStage("e1g1", LIST_MOVES), moves[0]);            // the hash move
  EXPECT_EQ(inStage("e4d5", GOOD_CAPTURES), moves[1]);         // pawn takes pawn
  EXPECT_EQ(inStage("h1h5", KILLERS), moves[2]);               // killer 0
  EXPECT_EQ(inStage("d1a4", KILLERS), moves[3]);               // killer 1
  EXPECT_EQ(inStage("e1f2", QUIET_MOVES), moves[4]);           // best history
  EXPECT_EQ(inStage("d1d5", BAD_CAPTURES), moves.back());      // loses the queen

  // Every legal move exactly once (here every pseudo-legal move is legal).
  std::vector<std::string> names;
  for (const std::string& move : moves) names.push_back(move.substr(0, move.find('@')));
  const std::set<std::string> unique(names.begin(), names.end());
  EXPECT_EQ(names.size(), unique.size());
  EXPECT_EQ(legalMoveSet(*f.context), unique);
}

TEST(MovePicker, UnderPromotionsComeBeforeDeferredCaptures) {
  // The queen on h3 taking the guarded pawn on h6 is deferred after the under-promotions.
  PickerFixture f("4k3/1P4p1/7p/8/8/7Q/8/4K3 w - - 0 1");
  f.start(STAGE_LIST_NORMAL);
  std::vector<std::string> bad;
  for (const std::string& move : f.pickAll(true)) {
    const std::size_t at = move.find('@');
    if (std::stoi(move.substr(at + 1)) == BAD_CAPTURES) bad.push_back(move.substr(0, at));
  }
  EXPECT_EQ((std::vector<std::string>{"b7b8r", "b7b8b", "b7b8n", "h3h6"}), bad);
}

TEST(MovePicker, CaptureFilterAndTheQuiescenceLists) {
  // e4xd5 is returned at once; Qxd5 loses the queen. Quiet checks: Rh8 is safe, Qh5 is
  // taken by the knight.
  const char* fen = "4k3/8/2p2n2/3p4/4P3/8/8/3QK2R w K - 0 1";
  PickerFixture quiescence(fen);
  quiescence.start(STAGE_LIST_QUIESCENCE);
  EXPECT_EQ((std::vector<std::string>{"e4d5"}), quiescence.pickAll());

  PickerFixture checks(fen);
  checks.start(STAGE_LIST_QUIESCENCE_CHECKS);
  EXPECT_EQ((std::vector<std::string>{"e4d5", "h1h8"}), checks.pickAll());

  PickerFixture normal(fen);
  normal.start(STAGE_LIST_NORMAL);
  const std::vector<std::string> all = normal.pickAll();
  EXPECT_EQ("d1d5", all.back());
  EXPECT_NE(std::find(all.begin(), all.end(), "d1h5"), all.end());
}

TEST(MovePicker, PawnTakesQueenIsAGoodCaptureAndEqualTradesToo) {
  // PxQ and NxQ, then NxN (equal values: no exchange computed) although the knight on
  // d6 is guarded.
  PickerFixture f("4k3/2p5/3n4/2q5/1P2N3/8/8/4K3 w - - 0 1");
  f.start(STAGE_LIST_QUIESCENCE);
  EXPECT_EQ((std::vector<std::string>{"b4c5", "e4c5", "e4d6"}), f.pickAll());
}

TEST(MovePicker, FutileAndMateLists) {
  const char* fen = "4k3/8/1Pp2n2/3p4/4P3/8/8/3QK2R w K - 0 1";
  PickerFixture futile(fen);
  futile.record().killerMove[0] = futile.killer("e1f2");
  futile.start(STAGE_LIST_FUTILE);
  EXPECT_EQ((std::vector<std::string>{"e4d5@2", "e1f2@4", "h1h8@8", "d1h5@8", "b6b7@10", "d1d5@6"}),
            futile.pickAll(true));

  PickerFixture mate(fen);
  mate.record().killerMove[0] = mate.killer("e1f2");
  mate.start(STAGE_LIST_MATE);
  EXPECT_EQ((std::vector<std::string>{"e4d5", "h1h8", "d1h5"}), mate.pickAll());
}

TEST(MovePicker, EvasionListInCheck) {
  const char* fen = "4k3/8/8/3p4/Q3r3/8/5N2/2B1K3 w - - 0 1";
  PickerFixture f(fen);
  f.start(STAGE_LIST_EVASIONS, "e1d1");
  EXPECT_EQ(0, f.list.numberOfMoves);  // never put first: the generator ranks it first
  EXPECT_EQ((std::vector<std::string>{"e1d1", "f2e4", "e1d2", "e1f1", "a4e4", "c1e3"}), f.pickAll());
}

TEST(MovePicker, EvasionCaptureLostToAPromotingRecaptureComesLast) {
  // Bxe1 takes the checking rook with a lesser piece, but dxe1=Q wins more back:
  // it comes after the king moves and after the block on g1, which the king guards.
  PickerFixture f("7k/8/8/8/8/8/3p1B2/4r2K w - - 0 1");
  f.start(STAGE_LIST_EVASIONS);
  EXPECT_EQ((std::vector<std::string>{"h1h2", "h1g2", "f2g1", "f2e1"}), f.pickAll());
}

TEST(MovePicker, ExhaustedListStaysExhausted) {
  PickerFixture f("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1");  // stalemate: the king has no square
  f.start(STAGE_LIST_EVASIONS);
  EXPECT_EQ(NO_MOVE, pickNextMove(f.list));
  EXPECT_EQ(NO_MOVE, pickNextMove(f.list));
  EXPECT_EQ(END, currentStage(f.list));
}

struct KillerCase {
  const char* name;
  const char* fen;
  const char* killers[4];  // killerMove[0], [1], inheritedKiller[0], [1]; null for NO_MOVE
  const char* hashMove;
  std::vector<std::string> expected;  // the killer stage's moves with their values
};

TEST(KillerStage, WhichKillersAreUsed) {
  const char* start = START_FEN;
  const KillerCase cases[] = {
      {"both own killers", start, {"g1f3", "b1c3", "e2e4", "d2d4"}, nullptr, {"g1f3:4", "b1c3:3"}},
      // Killer 0 fits, killer 1 does not: the inherited ones are still not tried.
      {"killer 0 alone", start, {"g1f3", "g1e2", "e2e4", "d2d4"}, nullptr, {"g1f3:4"}},
      {"inherited when neither fits", start, {"g1e2", nullptr, "e2e4", "d2d4"}, nullptr, {"e2e4:2", "d2d4:1"}},
      {"the hash move is no killer", start, {"g1f3", nullptr, nullptr, nullptr}, "g1f3", {}},
      {"target occupied", start, {"d1d2", nullptr, nullptr, nullptr}, nullptr, {}},
      {"pawn double step over a piece", "4k3/8/8/8/8/4n3/4P3/4K3 w - - 0 1", {"e2e4", nullptr, nullptr, nullptr},
       nullptr, {}},
      {"pawn on the seventh needs a promotion piece", "4k3/P7/8/8/8/8/8/4K3 w - - 0 1",
       {"a7a8", "a7a8q", nullptr, nullptr}, nullptr, {"a7a8q:3"}},
      {"slider blocked on its way", "4k3/8/8/8/8/8/P7/R3K3 w - - 0 1", {"a1a4", "a1c1", nullptr, nullptr}, nullptr,
       {"a1c1:3"}},
      {"inherited castling is not a killer", "4k3/8/8/8/8/8/8/4K2R w K - 0 1", {nullptr, nullptr, "e1g1", "e1f1"},
       nullptr, {"e1f1:1"}},
      {"the other side's piece", start, {"g8f6", nullptr, "b8c6", nullptr}, nullptr, {}},
  };
  for (const KillerCase& c : cases) {
    PickerFixture f(c.fen);
    std::int32_t* slots[4] = {&f.record().killerMove[0], &f.record().killerMove[1], &f.record().inheritedKiller[0],
                              &f.record().inheritedKiller[1]};
    for (int i = 0; i < 4; ++i) {
      if (c.killers[i] != nullptr) *slots[i] = f.killer(c.killers[i]);
    }
    f.start(STAGE_LIST_NORMAL, c.hashMove);
    std::vector<std::string> killers;
    for (Move move = pickNextMove(f.list); move != NO_MOVE; move = pickNextMove(f.list)) {
      if (currentStage(f.list) != KILLERS) continue;
      std::string text = moveText(move);
      killers.push_back(text.append(":").append(std::to_string(orderingValue(move))));
    }
    EXPECT_EQ(c.expected, killers) << c.name;
  }
}

TEST(KillerStage, KillerWithAnotherPieceOnItsSquareIsNotUsed) {
  PickerFixture f(START_FEN);
  // A knight's move recorded from g1, but in this node a bishop stands there.
  f.record().killerMove[0] = WHITE_BISHOP << 16 | static_cast<std::int32_t>(parseMove("g1f3"));
  f.record().killerMove[1] = WHITE_KNIGHT << 16 | static_cast<std::int32_t>(parseMove("g1h3"));
  f.start(STAGE_LIST_NORMAL);
  const std::vector<std::string> moves = f.pickAll(true);
  EXPECT_NE(std::find(moves.begin(), moves.end(), inStage("g1h3", KILLERS)), moves.end());
  EXPECT_EQ(std::find(moves.begin(), moves.end(), inStage("g1f3", KILLERS)), moves.end());
  // Handed out once: g1h3 as a killer only, g1f3 as a quiet move.
  EXPECT_EQ(20u, moves.size());
}

TEST(GetLegalMoves, CountsOrderAndKillers) {
  struct Case {
    const char* name;
    const char* fen;
    int expected;
  };
  const Case cases[] = {
      {"start", START_FEN, 20},
      {"checkmated", "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3", 0},
      {"stalemated", "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 0},
      {"in check", "4k3/8/8/3p4/Q3r3/8/5N2/2B1K3 w - - 0 1", 6},
            // b5xc6 would open the fifth rank to the rook; b4 is guarded by the pawn.
      {"en passant pin along the rank", "8/8/8/KPp4r/8/8/8/4k3 w - c6 0 1", 4},
  };
  for (const Case& c : cases) {
    auto context = contextFromFen(c.fen);
    context->plyRecords[0].killerMove[0] = 12345;
    MoveList list;
    getLegalMoves(*context, list);
    EXPECT_EQ(c.expected, list.numberOfMoves) << c.name;
    EXPECT_EQ(static_cast<std::int32_t>(NO_MOVE), context->plyRecords[0].killerMove[0]) << c.name;
    for (int i = 1; i < list.numberOfMoves; ++i) {
      EXPECT_GE(orderingValue(list.moves[i - 1]), orderingValue(list.moves[i])) << c.name;
    }
    for (int i = 0; i < list.numberOfMoves; ++i) EXPECT_TRUE(isLegalMove(context->position, list.moves[i])) << c.name;
    // The list hands its moves out in order, then ends.
    for (int i = 0; i < list.numberOfMoves; ++i) EXPECT_EQ(list.moves[i], pickNextMove(list)) << c.name;
    EXPECT_EQ(NO_MOVE, pickNextMove(list)) << c.name;
  }
}

TEST(GetLegalMoves, CapturesFirstThenQuietMovesByHistory) {
  auto context = contextFromFen(ORDER_FEN);
  MoveList list;
  getLegalMoves(*context, list);
  ASSERT_GE(list.numberOfMoves, 3);
  EXPECT_EQ("e4d5", moveText(list.moves[0]));
  EXPECT_EQ(5, orderingValue(list.moves[0]));
  EXPECT_EQ("d1d5", moveText(list.moves[1]));  // the losing capture keeps its capture value
  EXPECT_EQ(-24000, orderingValue(list.moves[2]));
}

}  // namespace

namespace {

constexpr int ALL_STAGE_LISTS[] = {STAGE_LIST_NORMAL, STAGE_LIST_EVASIONS, STAGE_LIST_QUIESCENCE_CHECKS,
                                   STAGE_LIST_QUIESCENCE, STAGE_LIST_FUTILE, STAGE_LIST_MATE};

// The search peeks at the next move to start loading its table entry early: a peek
// must never change what the picker hands out, and in a stage without a filter it is
// the very move the next pick gives.
TEST(MovePicker, PeekingChangesNoPickAndForetellsUnfilteredOnes) {
  const char* fens[] = {
      ORDER_FEN,
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "4k3/8/8/8/8/8/3q4/4K3 w - - 0 1",  // in check
      "r1bqkbnr/pppp1ppp/2n5/4p3/2B1P3/5Q2/PPPP1PPP/RNB1K1NR w KQkq - 2 3",
  };
  for (const char* fen : fens) {
    for (int stageList : ALL_STAGE_LISTS) {
      PickerFixture plain(fen);
      plain.start(stageList);
      const std::vector<std::string> expected = plain.pickAll();

      PickerFixture peeking(fen);
      peeking.start(stageList);
      std::vector<std::string> picked;
      int foretold = 0;
      for (;;) {
        const Move peeked = peekNextMove(peeking.list);
        const bool unfiltered = peeking.list.nextMove < peeking.list.numberOfUnfilteredMoves;
        const Move move = pickNextMove(peeking.list);
        if (move == NO_MOVE) break;
        if (unfiltered) {
          EXPECT_EQ(peeked, move) << fen;
          foretold += 1;
        }
        picked.push_back(moveText(move));
      }
      EXPECT_EQ(picked, expected) << fen << " list " << stageList;
      if (stageList == STAGE_LIST_NORMAL && fen != fens[2]) {
        EXPECT_GT(foretold, 0) << fen;
      }
    }
  }
}

TEST(MovePicker, OddPositionsNeverOverrunTheLists) {
  // Positions no game reaches but a FEN can describe: no kings, pawns on the last
  // ranks, more pieces than the lists were sized for, an only king.
  const char* fens[] = {
      "8/8/8/8/8/8/8/8 w - - 0 1",
      "PPPPPPPP/8/8/8/8/8/8/pppppppp w - - 0 1",
      "PPPPPPPP/8/8/8/8/8/8/pppppppp b - - 0 1",
      "QQQQQQQQ/QQQQQQQQ/QQQQQQQQ/8/8/8/8/K6k w - - 0 1",
      "RRRRRRRR/NNNNNNNN/BBBBBBBB/8/8/bbbbbbbb/nnnnnnnn/K6k b - - 0 1",
      "4k3/8/8/8/8/8/8/8 w - - 0 1",
      "4k3/PPPPPPPP/8/8/8/8/pppppppp/4K3 w - - 0 1",
  };
  for (const char* fen : fens) {
    for (int stageList : ALL_STAGE_LISTS) {
      PickerFixture f(fen);
      f.record().killerMove[0] = f.killer("a1a2");
      f.record().inheritedKiller[0] = 0x7fffffff;
      f.start(stageList, "h8h1");
      int handedOut = 0;
      while (pickNextMove(f.list) != NO_MOVE && handedOut < 10000) ++handedOut;
      EXPECT_LT(handedOut, 10000) << fen;
      EXPECT_LE(f.list.numberOfMoves, MAX_MOVES);
      EXPECT_LE(f.list.numberOfBadCaptures, MAX_MOVES);
      EXPECT_LE(f.list.numberOfPieceTargets, 16);
    }
    auto context = contextFromFen(fen);
    MoveList list;
    getLegalMoves(*context, list);
    EXPECT_LE(list.numberOfMoves, MAX_MOVES) << fen;
  }
}

}  // namespace
