#include "movegen/legal_moves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "board/make_move.h"
#include "board/move_text.h"
#include "movegen/move_list.h"
#include "movegen/move_picker.h"
#include "movegen/perft.h"
#include "sample_positions.h"
#include "test_support.h"

namespace {

// The moves as sorted text, to compare two lists as sets.
std::vector<std::string> sortedTexts(const Move* moves, int count) {
  std::vector<std::string> texts;
  for (int i = 0; i < count; ++i) texts.push_back(formatMove(moves[i]));
  std::sort(texts.begin(), texts.end());
  return texts;
}

std::vector<std::string> generatedMoves(const Position& position) {
  Move moves[MAX_MOVES];
  return sortedTexts(moves, generateLegalMoves(position, moves));
}

// Every word that passes the legality test for moves from outside the search.
std::vector<std::string> testedMoves(const Position& position) {
  const std::vector<Move> moves = sample_positions::legalMoves(position);
  return sortedTexts(moves.data(), static_cast<int>(moves.size()));
}

// The root list builder's moves: the picker's moves that pass the legality test.
std::vector<std::string> pickerMoves(SearchContext& context) {
  MoveList list;
  getLegalMoves(context, list);
  return sortedTexts(list.moves, list.numberOfMoves);
}

struct Case {
  const char* what;
  const char* fen;
  int legalMoves;
  std::uint64_t depthFour;  // leaves four plies deep
};

const Case CASES[] = {
    {"en passant would open the rank to the rook", "8/8/8/KPp4r/8/8/8/7k w - c6 0 1", 4, 4225},
    {"en passant takes both pawns off the queen's rank", "8/8/8/8/k2Pp2Q/8/8/4K3 b - d3 0 1", 6, 20606},
    {"en passant takes the checking pawn", "8/8/8/2k5/3Pp3/8/8/4K3 b - d3 0 1", 9, 2369},
    {"en passant leaves a discovered check standing", "8/8/8/k7/2pP4/8/8/4B2K b - d3 0 1", 5, 3373},
    {"pinned pawn takes en passant along its pin", "8/8/8/6k1/4Pp2/8/3B4/7K b - e3 0 1", 7, 5762},
    {"pinned pawn may not take en passant off its pin", "8/8/3B4/8/4Pp2/8/7k/K7 b - e3 0 1", 5, 5285},
    {"discovered checks along the rank after a double step", "8/2p5/3p4/KP5r/1R3p2/6k1/4P1P1/8 w - - 0 1", 12,
     63416},
    {"castling through an attacked square", "4k3/8/8/8/8/8/5r2/R3K2R w KQ - 0 1", 22, 122635},
    {"castling long while the square the rook crosses is attacked", "4k3/8/8/8/8/8/1r6/R3K2R w KQ - 0 1", 23,
     140156},
    {"castling onto attacked squares", "r3k2r/8/8/8/8/8/8/2R1KR2 b kq - 0 1", 22, 258747},
    {"castling long across an attacked square", "r3k2r/8/8/8/8/8/8/3RK3 b kq - 0 1", 23, 109547},
    {"castling next to the enemy king", "8/8/8/8/8/8/6k1/4K2R w K - 0 1", 12, 2219},
    {"promotions with and without capture", "1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1", 13, 20879},
    {"promotions on both wings", "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1", 24, 182838},
    {"double check: the queen may not take a checker", "7k/8/8/8/Qb6/8/8/r3K3 w - - 0 1", 2, 16034},
    {"double check by knight and rook", "4k3/8/8/8/8/3n4/4r3/4K3 w - - 0 1", 3, 2534},
    {"every kind of piece pinned", "k3r3/7b/2b1R3/3P1B2/r1P1KN1r/3Q1R2/8/1b5b w - - 0 1", 11, 261925},
    {"pinned pawn takes its pinner", "7k/8/8/3b4/4P3/5K2/8/8 w - - 0 1", 8, 9538},
    {"pawn pinned on its file still pushes", "4k3/4r3/8/8/8/8/4P3/4K3 w - - 0 1", 6, 9858},
    {"pawn pinned on a diagonal stays", "6k1/8/8/8/q7/8/2P5/3K4 w - - 0 1", 4, 15726},
    {"pinned rook may not take the checker", "4k3/8/8/8/8/3n4/8/r2RK3 w - - 0 1", 3, 15409},
    {"king may not step back along the checking line", "4k3/8/8/8/8/8/8/r3K3 w - - 0 1", 3, 6116},
};

class LegalMoves : public ::testing::TestWithParam<Case> {};

TEST_P(LegalMoves, MatchThePickerAndTheReferenceCounts) {
  const Case& test = GetParam();
  SCOPED_TRACE(std::string(test.what) + ": " + test.fen);
  auto context = contextFromFen(test.fen);
  EXPECT_EQ(test.legalMoves, countLegalMoves(context->position));
  EXPECT_EQ(pickerMoves(*context), generatedMoves(context->position));
  EXPECT_EQ(testedMoves(context->position), generatedMoves(context->position));
  for (int depth = 1; depth <= 3; ++depth) {
    EXPECT_EQ(countLeavesWithPicker(context->position, depth), perft(context->position, depth)) << "depth " << depth;
  }
  EXPECT_EQ(test.depthFour, perft(context->position, 4));
}

INSTANTIATE_TEST_SUITE_P(TrickyPositions, LegalMoves, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<Case>& info) { return "case" + std::to_string(info.index); });

// Positions that cannot arise in play, since the check stood before the double
// step: en passant still gets the full test, against every word the legality test
// for outside moves accepts (the picker only answers a check by en passant when the
// pawn that just moved gives it).
TEST(LegalMovesOutsidePlay, EnPassantUnderAnEarlierCheck) {
  struct Unreachable {
    const char* what;
    const char* fen;
    int legalMoves;
  };
  const Unreachable cases[] = {
      {"another pawn still checks", "8/8/8/8/1kpP4/P7/8/4K3 b - d3 0 1", 6},
      {"a knight still checks", "8/8/8/8/1k1Pp3/8/2N5/4K3 b - d3 0 1", 6},
      {"en passant blocks the bishop's check", "8/8/8/1k6/3Pp3/8/8/5B1K b - d3 0 1", 6},
  };
  for (const Unreachable& test : cases) {
    SCOPED_TRACE(std::string(test.what) + ": " + test.fen);
    auto context = contextFromFen(test.fen);
    EXPECT_EQ(test.legalMoves, countLegalMoves(context->position));
    EXPECT_EQ(testedMoves(context->position), generatedMoves(context->position));
  }
}

// Compares the generator with the root list builder in the context's position and
// every position up to `depth` moves from it, each reached by a generated move.
// Returns the number of positions compared. `step` names the move that led here.
int compareBelow(SearchContext& context, int depth, const std::string& step) {
  SCOPED_TRACE(step);
  Move moves[MAX_MOVES];
  const int count = generateLegalMoves(context.position, moves);
  EXPECT_EQ(pickerMoves(context), sortedTexts(moves, count));
  EXPECT_EQ(count, countLegalMoves(context.position));
  int positions = 1;
  for (int i = 0; depth > 0 && i < count; ++i) {
    makeMove(context, moves[i]);
    positions += compareBelow(context, depth - 1, "after " + formatMove(moves[i]));
    unmakeMove(context);
  }
  return positions;
}

// In every suite position and every position two moves from it; the number of
// positions visited is the suite's own count of them.
TEST(LegalMovesSuite, SameMovesAsThePickerTwoPliesDeep) {
  int positions = 0;
  for (const std::string& fen : sample_positions::readEpdFens(VORANTIS_TEST_DATA_DIR "/perftsuite.epd")) {
    auto context = contextFromFen(fen);
    positions += compareBelow(*context, 2, fen);
  }
  EXPECT_EQ(128 + 1437 + 21530, positions);  // the positions, and the sums of their depth-1 and depth-2 counts
}

}  // namespace
