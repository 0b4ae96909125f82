#include "movegen/move_generators.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "board/bitboard.h"
#include "board/move_text.h"
#include "board/position.h"
#include "movegen/history.h"
#include "movegen/move_picker.h"
#include "test_support.h"

namespace {

std::string moveText(Move move) { return formatMove(move); }

Move parseMove(const std::string& text) { return parseCoordinateMove(text); }

// "e2e4:-24000" for each entry, to check moves and values together.
std::vector<std::string> withValues(const Move* moves, int count) {
  std::vector<std::string> texts;
  for (int i = 0; i < count; ++i) texts.push_back(moveText(moves[i]) + ":" + std::to_string(orderingValue(moves[i])));
  return texts;
}

// Deletes the first entry of the list's moves that is the same move (low 16 bits);
// the later entries close up.
void removeMove(MoveList& list, Move move) {
  Move* const end = list.moves + list.numberOfMoves;
  Move* const found = std::find_if(list.moves, end, [move](Move entry) { return sameMove(entry, move); });
  if (found == end) return;
  std::copy(found + 1, end, found);
  list.numberOfMoves -= 1;
}

std::vector<std::string> namesOf(const Move* moves, int count) {
  std::vector<std::string> texts;
  for (int i = 0; i < count; ++i) texts.push_back(moveText(moves[i]));
  return texts;
}

// A fresh list on the context's position, as the picker would start it.
struct Fixture {
  std::unique_ptr<SearchContext> context;
  MoveList list{};
  std::vector<std::uint16_t> history = std::vector<std::uint16_t>(HISTORY_SIZE, 0);

  explicit Fixture(const char* fen, const char* hashMove = nullptr) : context(contextFromFen(fen)) {
    context->plyRecords[0].killerMove[0] = context->plyRecords[0].killerMove[1] = NO_MOVE;
    context->plyRecords[0].inheritedKiller[0] = context->plyRecords[0].inheritedKiller[1] = NO_MOVE;
    startMoveList(list, context->position, context->plyRecords[0], hashMove ? parseMove(hashMove) : NO_MOVE,
                  history.data(), STAGE_LIST_NORMAL, false);
  }
  std::vector<std::string> moves() const { return withValues(list.moves, list.numberOfMoves); }
  std::vector<std::string> badCaptures() const { return withValues(list.badCaptures, list.numberOfBadCaptures); }
};

TEST(CaptureGenerator, ValuesOrderAndRecordedTargets) {
  // Knight takes queen (28) and pawn (4), queen takes pawn (1), en passant (-1).
  Fixture f("4k3/8/8/1q1pP3/8/2N5/8/3QK3 w - d6 0 1");
  generateCaptures(f.list);
  EXPECT_EQ((std::vector<std::string>{"c3b5:28", "c3d5:4", "d1d5:1", "e5d6:-1"}), f.moves());
  EXPECT_TRUE(f.badCaptures().empty());
  EXPECT_EQ(0, f.list.nextMove);

  // Knights to queens by descending square, then the king; attack sets with own squares.
  const Position& position = f.context->position;
  ASSERT_EQ(3, f.list.numberOfPieceTargets);
  EXPECT_EQ(C3, f.list.pieceTargets[0].square);
  EXPECT_EQ(bitboards.pieceAttacks[KNIGHT][C3], f.list.pieceTargets[0].targets);
  EXPECT_EQ(D1, f.list.pieceTargets[1].square);
  EXPECT_EQ(queenAttacks(D1, position.allPieces), f.list.pieceTargets[1].targets);
  EXPECT_EQ(E1, f.list.pieceTargets[2].square);
  EXPECT_EQ(bitboards.pieceAttacks[KING][E1], f.list.pieceTargets[2].targets);
}

TEST(CaptureGenerator, HashMoveIsLeftOutOfMovesAndTargets) {
  Fixture f("4k3/8/8/1q1pP3/8/2N5/8/3QK3 w - d6 0 1", "c3d5");
  generateCaptures(f.list);
  EXPECT_EQ((std::vector<std::string>{"c3b5:28", "d1d5:1", "e5d6:-1"}), f.moves());
  EXPECT_EQ(bitboards.pieceAttacks[KNIGHT][C3] & ~(Bitboard{1} << D5), f.list.pieceTargets[0].targets);

  Fixture quiet("4k3/8/8/1q1pP3/8/2N5/8/3QK3 w - d6 0 1", "e1f2");
  generateCaptures(quiet.list);
  EXPECT_EQ(bitboards.pieceAttacks[KING][E1] & ~(Bitboard{1} << F2), quiet.list.pieceTargets[2].targets);
}

TEST(CaptureGenerator, QuiescenceVersionRecordsNoTargets) {
  Fixture f("4k3/8/8/1q1pP3/8/2N5/8/3QK3 w - d6 0 1");
  generateQuiescenceCaptures(f.list);
  EXPECT_EQ((std::vector<std::string>{"c3b5:28", "c3d5:4", "d1d5:1", "e5d6:-1"}), f.moves());
  EXPECT_EQ(0, f.list.numberOfPieceTargets);
}

TEST(CaptureGenerator, PromotionsWithAndWithoutHashMove) {
  struct Case {
    const char* hashMove;
    std::vector<std::string> moves;
    std::vector<std::string> badCaptures;
  };
  const std::vector<std::string> allUnder = {"b7c8r:-27972", "b7c8b:-27973", "b7c8n:-27974",
                                             "b7b8r:-27996", "b7b8b:-27997", "b7b8n:-27998"};
  const Case cases[] = {
      {nullptr, {"b7c8q:4024", "b7b8q:4000"}, allUnder},
      // Only the queen promotion that is the hash move disappears.
      {"b7b8q", {"b7c8q:4024"}, allUnder},
      // An under-promotion as hash move is generated all the same.
      {"b7b8n", {"b7c8q:4024", "b7b8q:4000"}, allUnder},
  };
  for (const Case& c : cases) {
    Fixture f("2r1k3/1P6/8/8/8/8/8/4K3 w - - 0 1", c.hashMove);
    generateCaptures(f.list);
    EXPECT_EQ(c.moves, f.moves()) << (c.hashMove ? c.hashMove : "no hash move");
    EXPECT_EQ(c.badCaptures, f.badCaptures()) << (c.hashMove ? c.hashMove : "no hash move");
  }
}

TEST(CaptureGenerator, BlackPawnCapturesAndPromotions) {
  // Black pawns take downwards; h2 promotes on g1 by capture and on h1 by a push.
  Fixture f("4k3/8/8/8/8/2p5/1P5p/4K1N1 b - - 0 1");
  generateCaptures(f.list);
  EXPECT_EQ((std::vector<std::string>{"h2g1q:4012", "h2h1q:4000", "c3b2:5"}), f.moves());
  EXPECT_EQ(6, f.list.numberOfBadCaptures);
}

TEST(QuietGenerator, HistoryOrderThenGenerationOrderWithoutKillers) {
  Fixture f(START_FEN);
  const Position& position = f.context->position;
  f.history[historyIndex(position, parseMove("g1f3"))] = 100;
  f.history[historyIndex(position, parseMove("e2e4"))] = 50;
  // The killer stage handed out b1c3.
  f.context->plyRecords[0].killerMove[0] = killerWord(position, parseMove("b1c3"));
  f.list.killerTaken[0] = 1;
  generateCaptures(f.list);
  generateQuietMoves(f.list);
  EXPECT_EQ((std::vector<std::string>{"g1f3:-23900", "e2e4:-23950", "g1h3:-24000", "b1a3:-24000", "h2h4:-24000",
                                      "h2h3:-24000", "g2g4:-24000", "g2g3:-24000", "f2f4:-24000", "f2f3:-24000",
                                      "e2e3:-24000", "d2d4:-24000", "d2d3:-24000", "c2c4:-24000", "c2c3:-24000",
                                      "b2b4:-24000", "b2b3:-24000", "a2a4:-24000", "a2a3:-24000"}),
            f.moves());
}

TEST(QuietGenerator, CastlingAndHashMove) {
  Fixture f("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1c1");
  generateCaptures(f.list);
  generateQuietMoves(f.list);
  const std::vector<std::string> moves = namesOf(f.list.moves, f.list.numberOfMoves);
  EXPECT_NE(std::find(moves.begin(), moves.end(), "e1g1"), moves.end());
  EXPECT_EQ(std::find(moves.begin(), moves.end(), "e1c1"), moves.end());
  // Rook a1 up to a7 and along to d1, rook h1 up to h7 and to f1, the king's five and g1.
  EXPECT_EQ(23u, moves.size());
}

TEST(EvasionGenerator, DoubleCheckLeavesKingMovesOnly) {
  // Rook a1 and knight f3 both check; the bishop could take the knight and the rook
  // could block, but only the king may move.
  Fixture f("4k3/3R4/8/7B/8/5n2/8/r3K3 w - - 0 1");
  generateEvasions(f.list);
  EXPECT_EQ((std::vector<std::string>{"e1f2:-24000", "e1e2:-24000"}), f.moves());
}

TEST(EvasionGenerator, CapturesInterpositionsAndLosingMovesLast) {
  // Rook e4 checks. Nxe4 wins the exchange (22), the king steps aside, Qxe4 loses the
  // queen to the pawn (19 - 28000) and Be3 loses the bishop (-3 - 28000).
  const char* fen = "4k3/8/8/3p4/Q3r3/8/5N2/2B1K3 w - - 0 1";
  Fixture f(fen);
  generateEvasions(f.list);
  EXPECT_EQ((std::vector<std::string>{"f2e4:22", "e1d2:-24000", "e1f1:-24000", "e1d1:-24000", "a4e4:-27981",
                                      "c1e3:-28003"}),
            f.moves());

  Fixture hashed(fen, "c1e3");
  generateEvasions(hashed.list);
  EXPECT_EQ("c1e3:32000", hashed.moves().front());
  EXPECT_EQ(6, hashed.list.numberOfMoves);
}

TEST(EvasionGenerator, EnPassantTakesTheCheckingPawn) {
  Fixture f("4k3/8/8/2PpP3/4K3/8/8/8 w - d6 0 1");
  generateEvasions(f.list);
  EXPECT_EQ((std::vector<std::string>{"e4d5:0", "e5d6:-1", "c5d6:-1", "e4f5:-24000", "e4f4:-24000", "e4d4:-24000",
                                      "e4f3:-24000", "e4e3:-24000", "e4d3:-24000"}),
            f.moves());
}

TEST(EvasionGenerator, PromotionsAnswerChecks) {
  // Taking the checking rook with promotion; the under-promotions are deferred.
  Fixture capture("1r5k/P7/8/8/8/8/8/1K6 w - - 0 1");
  generateEvasions(capture.list);
  EXPECT_EQ((std::vector<std::string>{"a7b8q:4024", "b1c2:-24000", "b1a2:-24000", "b1c1:-24000", "b1a1:-24000"}),
            capture.moves());
  EXPECT_EQ((std::vector<std::string>{"a7b8r:-27972", "a7b8b:-27973", "a7b8n:-27974"}), capture.badCaptures());

  // Blocking on the last rank: the rook takes the new queen back, so it loses 32000.
  Fixture block("r6K/2P5/8/8/8/8/8/k7 w - - 0 1");
  generateEvasions(block.list);
  EXPECT_EQ((std::vector<std::string>{"h8h7:-24000", "h8g7:-24000", "c7c8q:-28000"}), block.moves());
  EXPECT_EQ((std::vector<std::string>{"c7c8r:-27996", "c7c8b:-27997", "c7c8n:-27998"}), block.badCaptures());
}

TEST(EvasionGenerator, PawnPushesBlock) {
  // The bishop on a5 checks e1 over b4, c3 and d2: single and double pawn steps block.
  Fixture f("4k3/8/8/b7/8/8/1PP5/4K3 w - - 0 1");
  generateEvasions(f.list);
  std::vector<std::string> moves = namesOf(f.list.moves, f.list.numberOfMoves);
  std::sort(moves.begin(), moves.end());
  EXPECT_EQ((std::vector<std::string>{"b2b4", "c2c3", "e1d1", "e1e2", "e1f1", "e1f2"}), moves);
}

TEST(CheckGenerator, DirectAndDiscoveredChecks) {
  // The knight on e4 uncovers the rook on e1, so all its moves check; the bishop checks
  // from a4 and (taking) on h5; the pawn checks from d7.
  const char* fen = "4k3/8/3P4/7p/4N3/8/8/3BR1K1 w - - 0 1";
  Fixture quiet(fen);
  generateCaptures(quiet.list);
  generateChecks(quiet.list, 0);
  EXPECT_EQ((std::vector<std::string>{"e4f6", "e4g5", "e4c5", "e4g3", "e4c3", "e4f2", "e4d2", "d1a4", "d6d7"}),
            namesOf(quiet.list.moves, quiet.list.numberOfMoves));
  // The moves taken are gone from the recorded targets.
  EXPECT_EQ(E4, quiet.list.pieceTargets[0].square);
  EXPECT_EQ(Bitboard{1} << D6, quiet.list.pieceTargets[0].targets);

  Fixture captures(fen);
  generateCaptures(captures.list);
  generateChecks(captures.list, 1);
  EXPECT_EQ((std::vector<std::string>{"e4f6", "e4g5", "e4c5", "e4g3", "e4c3", "e4f2", "e4d2", "d1h5", "d1a4",
                                      "d6d7"}),
            namesOf(captures.list.moves, captures.list.numberOfMoves));
  for (const std::string& move : captures.moves()) EXPECT_EQ(":-24000", move.substr(4)) << move;
}

// The checking pawn pushes by the plain rule, pawn by pawn from h8 down: a push onto a
// square the pawn checks from, or any push off the line of an own slider whose only
// blocker before the enemy king the pawn is.
std::vector<std::string> pawnChecksByRule(const Position& position, Move hashMove) {
  const int colour = position.activeColour;
  const Square king = position.kingSquare[1 - colour];
  std::vector<std::string> moves;
  for (Square from = 63; from >= 0; --from) {
    if (position.board[from] != (PAWN | colour) || ((bitboards.promotionRank[colour] >> from) & 1) != 0) continue;
    Bitboard line = 0;
    for (Square slider = 0; slider < 64; ++slider) {
      const Piece piece = position.board[slider];
      if (piece == NO_PIECE || colourOf(piece) != colour) continue;
      const bool straight = ((bitboards.pieceAttacks[ROOK][king] >> slider) & 1) != 0;
      const bool diagonal = ((bitboards.pieceAttacks[BISHOP][king] >> slider) & 1) != 0;
      const bool onItsLine = kindOf(piece) == QUEEN ? straight || diagonal
                             : kindOf(piece) == ROOK ? straight
                                                     : kindOf(piece) == BISHOP && diagonal;
      const Bitboard between = bitboards.squaresBetween[king][slider];
      if (onItsLine && (between & position.allPieces) == Bitboard{1} << from) line = between;
    }
    Bitboard pushes = pawnPushTargets(position, from, colour);
    while (pushes != 0) {
      const Square to = popHighestSquare(pushes);
      const bool checks =
          line != 0 ? ((line >> to) & 1) == 0 : ((bitboards.pieceAttacks[PAWN | colour][to] >> king) & 1) != 0;
      const Move move = makeMoveWord(from, to);
      if (checks && !sameMove(move, hashMove)) moves.push_back(moveText(move));
    }
  }
  return moves;
}

TEST(CheckGenerator, PawnPushChecksFollowThePerPawnRule) {
  struct Case {
    const char* fen;
    const char* hashMove;
  };
  const Case cases[] = {
      {"8/8/3k4/8/2P1P3/8/8/4K3 w - - 0 1", nullptr},      // single steps onto check squares
      {"8/8/8/3k4/8/8/2P1P3/4K3 w - - 0 1", nullptr},      // double steps
      {"8/8/8/3k4/8/4P3/2P1P3/4K3 w - - 0 1", nullptr},    // a double step blocked
      {"7k/8/8/8/8/8/1P6/B3K3 w - - 0 1", nullptr},        // a bishop uncovered
      {"7k/8/8/8/8/8/1P6/B3K3 w - - 0 1", "b2b4"},         // ... without the hash move
      {"8/8/8/R2P3k/8/8/8/4K3 w - - 0 1", nullptr},        // a rook uncovered along the rank
      {"k7/8/8/8/8/8/P7/Q3K3 w - - 0 1", nullptr},         // pushes along the line uncover nothing
      {"7k/8/8/8/8/2N5/1P6/Q3K3 w - - 0 1", nullptr},      // two blockers
      {"4k3/2p1p3/8/8/3K4/8/8/8 b - - 0 1", nullptr},      // black double steps
      {"4k3/3pp3/2b5/8/8/8/8/4K2q b - - 0 1", nullptr},   // black pawns before a queen and a bishop
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", nullptr},
      {"r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R b KQ - 0 8", nullptr},
  };
  for (const Case& c : cases) {
    for (int includeCaptures : {0, 1}) {
      Fixture f(c.fen, c.hashMove);
      generateCaptures(f.list);
      generateChecks(f.list, includeCaptures);
      std::vector<std::string> pawnMoves;
      for (int i = 0; i < f.list.numberOfMoves; ++i) {
        const Move move = f.list.moves[i];
        if (kindOf(f.context->position.board[moveFrom(move)]) == PAWN) pawnMoves.push_back(moveText(move));
      }
      EXPECT_EQ(pawnChecksByRule(f.context->position, c.hashMove ? parseMove(c.hashMove) : NO_MOVE), pawnMoves)
          << c.fen << " " << includeCaptures;
    }
  }
}

TEST(CheckGenerator, BlockedLinesGiveNoCheck) {
  // The rook behind its own knight gives no direct checks on the e-file, and a black
  // piece between the king and the rook stops any discovery.
  Fixture f("4k3/4p3/8/8/4N3/8/8/4R1K1 w - - 0 1");
  generateCaptures(f.list);
  generateChecks(f.list, 0);
  EXPECT_EQ((std::vector<std::string>{"e4f6", "e4d6"}), namesOf(f.list.moves, f.list.numberOfMoves));
}

TEST(PawnPushesToSeventh, AllButTheHashMove) {
  Fixture f("4k3/8/P2p1P2/8/8/8/8/4K3 w - - 0 1");
  generatePawnPushesToSeventh(f.list);
  EXPECT_EQ((std::vector<std::string>{"f6f7:-24000", "a6a7:-24000"}), f.moves());
  Fixture hashed("4k3/8/P2p1P2/8/8/8/8/4K3 w - - 0 1", "f6f7");
  generatePawnPushesToSeventh(hashed.list);
  EXPECT_EQ((std::vector<std::string>{"a6a7:-24000"}), hashed.moves());
  Fixture black("4k3/8/8/8/8/1p6/8/4K3 b - - 0 1");
  generatePawnPushesToSeventh(black.list);
  EXPECT_EQ((std::vector<std::string>{"b3b2:-24000"}), black.moves());
}

TEST(MoveListOperations, InsertKeepsGenerationOrderForEqualValuesAndRemoveClosesUp) {
  MoveList list{};
  const int values[] = {5, -3, 5, 7, -3, 0};
  for (int i = 0; i < 6; ++i) insertMove(list, withOrderingValue(makeMoveWord(i, i + 8), values[i]));
  EXPECT_EQ((std::vector<std::string>{"d1d2:7", "a1a2:5", "c1c2:5", "f1f2:0", "b1b2:-3", "e1e2:-3"}),
            withValues(list.moves, list.numberOfMoves));
  removeMove(list, makeMoveWord(2, 10));
  EXPECT_EQ((std::vector<std::string>{"d1d2:7", "a1a2:5", "f1f2:0", "b1b2:-3", "e1e2:-3"}),
            withValues(list.moves, list.numberOfMoves));
  removeMove(list, makeMoveWord(40, 48));  // not in the list
  EXPECT_EQ(5, list.numberOfMoves);
  // A full list ignores further moves.
  for (int i = 0; i < 300; ++i) insertMove(list, withOrderingValue(makeMoveWord(1, 2), i));
  EXPECT_EQ(MAX_MOVES, list.numberOfMoves);
}

TEST(TargetSets, PawnPushesAndPieceTargets) {
  auto context = contextFromFen("4k3/8/8/8/8/p7/P1P4p/4K3 w - - 0 1");
  const Position& position = context->position;
  EXPECT_EQ(0u, pawnPushTargets(position, A2, WHITE));  // blocked
  EXPECT_EQ((Bitboard{1} << C3) | (Bitboard{1} << C4), pawnPushTargets(position, C2, WHITE));
  EXPECT_EQ(Bitboard{1} << H1, pawnPushTargets(position, H2, BLACK));
  EXPECT_EQ(bitboards.pieceAttacks[KING][E1], pieceTargetSet(position, WHITE_KING, E1, position.allPieces));
  // A pawn's captures count only on occupied squares; its pushes follow the occupancy.
  const Bitboard b3d3 = (Bitboard{1} << B3) | (Bitboard{1} << D3);
  EXPECT_EQ(b3d3 | (Bitboard{1} << C3) | (Bitboard{1} << C4), pieceTargetSet(position, WHITE_PAWN, C2, position.allPieces | b3d3));
  EXPECT_EQ(0u, pieceTargetSet(position, WHITE_PAWN, C2, position.allPieces | (Bitboard{1} << C3)));
}

}  // namespace
