// Chess960 move generation: perft counts of a peer engine through both counters, and
// the castling moves of the awkward cases in every list of legal moves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "board/legality.h"
#include "board/move_text.h"
#include "movegen/legal_moves.h"
#include "movegen/perft.h"
#include "sample_positions.h"
#include "test_support.h"

namespace {

// Leaves by depth (index d - 1 for depth d), as Debian's stockfish 15.1 counts them
// with UCI_Chess960 on ("go perft d").
struct PerftCase {
  const char* what;
  // The castling field comes in two notations: X-FEN uses K and Q for the outermost rooks and a
  // file letter for an inner one, while Shredder-FEN names the rook's file each time.
  const char* fen;
  // The length decides how deep the case is searched, so one more number means one more ply and a
  // much longer run.
  std::vector<std::uint64_t> leaves;
};

// The small counts can be checked by hand. With inner rooks, RR2K2R has 16 pawn moves, 2 king
// moves, 4 rook moves and 2 castlings, 24 in all. When Q means the a-rook, the rook on b blocks it
// and 23 remain. Black's replies mirror this, which gives 576 and 529 at depth 2.
const PerftCase PERFT_CASES[] = {
    {"start position 0, the king on g beside its rook", "bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w KQkq - 0 1",
     {20, 400, 9006, 201143}},
    {"start position 518, the standard one", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
     {20, 400, 8902, 197281}},
    {"start position 959, the king on b between adjacent rooks",
     "rkrnnqbb/pppppppp/8/8/8/8/PPPPPPPP/RKRNNQBB w KQkq - 0 1", {20, 400, 9006, 201143}},
    {"start position 2 in Shredder-FEN", "bqnnrbkr/pppppppp/8/8/8/8/PPPPPPPP/BQNNRBKR w HEhe - 0 1",
     {20, 400, 8988, 200096}},
    {"castling with a rook that stays, X-FEN", "1r2kr2/pppppppp/8/8/8/8/PPPPPPPP/1R2KR2 w KQkq - 0 1",
     {24, 576, 13542, 318338}},
    {"the king on b castles both ways", "rk4r1/pppppppp/8/8/8/8/PPPPPPPP/RK4R1 w GAga - 0 1", {24, 576, 13494, 316079}},
    {"king and rook swap on the queen's side", "2rk3r/pppppppp/8/8/8/8/PPPPPPPP/2RK3R w HChc - 0 1",
     {24, 576, 13566, 319462}},
    {"inner rooks in X-FEN", "rr2k2r/pppppppp/8/8/8/8/PPPPPPPP/RR2K2R w KBkb - 0 1", {24, 576, 13614, 321727}},
    {"inner rooks in Shredder-FEN", "rr2k2r/pppppppp/8/8/8/8/PPPPPPPP/RR2K2R w HBhb - 0 1", {24, 576, 13614, 321727}},
    {"outer rooks behind inner ones", "rr2k2r/pppppppp/8/8/8/8/PPPPPPPP/RR2K2R w KQkq - 0 1", {23, 529, 12081, 275853}},
    {"bare rooks, the king on b", "rk5r/8/8/8/8/8/8/RK5R w KQkq - 0 1", {24, 479, 11099, 242723}},
    {"bare rooks, the king on g, Shredder-FEN", "r5kr/8/8/8/8/8/8/R5KR w HAha - 0 1", {24, 479, 11069, 242097}},
    {"in check from a bishop, a queen on the rank", "2r1k1r1/8/8/b7/7q/8/8/2R1K1R1 w KQkq - 0 1",
     {3, 156, 2757, 121652}},
    {"a middlegame, the king on c", "r1k1r3/pp1bqppp/2np1n2/2p1p3/2P1P3/2NP1N2/PP1BQPPP/R1K1R3 w KQkq - 0 1",
     {36, 1297, 47673, 1746266}},
    {"black to move, the rooks on a and g", "r3k1r1/1pp1bppp/p1n2n2/3qp3/3P4/1QN1PN2/PPP1BPPP/R3K1R1 b GAga - 0 1",
     {48, 2005, 90891}},
    {"the standard opening in Shredder-FEN", "r1bqk1nr/pppp1ppp/2n5/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w HAha - 4 4",
     {33, 1150, 37139, 1272509}},
    {"published: bqnb1rkr", "bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9",
     {21, 528, 12189, 326672}},
    {"published: 2nnrbkr", "2nnrbkr/p1qppppp/8/1ppb4/6PP/3PP3/PPP2P2/BQNNRBKR w HEhe - 1 9", {21, 807, 18002, 667366}},
    {"published: black's rights only", "qbbnnrkr/2pp2pp/p7/1p2pp2/8/P3PP2/1PPP1KPP/QBBNNR1R w hf - 0 9",
     {22, 593, 13440, 382958}},
};

// Empty, as it serves just to carry the parameter; each case builds its own context.
class Chess960Perft : public ::testing::TestWithParam<PerftCase> {};

TEST_P(Chess960Perft, BothCountersMatchThePeer) {
  const PerftCase& test = GetParam();
  SCOPED_TRACE(std::string(test.what) + ": " + test.fen);
  // The second argument turns Chess960 on, so castling is written as the king moving onto its own
  // rook.
  auto context = contextFromFen(test.fen, true);
  // Taken before the first count, so the comparison at the end covers both counters at every
  // depth.
  const Position before = context->position;
  for (std::size_t depth = 1; depth <= test.leaves.size(); ++depth) {
    const int d = static_cast<int>(depth);
    // Both counters are held to the peer's number and not merely to each other, so an error they
    // share shows too. EXPECT lets the deeper counts run on after a mismatch, and the shallowest
    // depth that fails is the best place to start looking.
    EXPECT_EQ(test.leaves[depth - 1], perft(context->position, d)) << "depth " << depth;
    EXPECT_EQ(test.leaves[depth - 1], countLeavesWithPicker(context->position, d)) << "picker, depth " << depth;
  }
  // Compares bytes, so each field of the position counts, hashKey included.
  EXPECT_EQ(0, std::memcmp(&before, &context->position, sizeof before)) << "counting must leave the position as it was";
}

INSTANTIATE_TEST_SUITE_P(Positions, Chess960Perft, ::testing::ValuesIn(PERFT_CASES),
                         [](const ::testing::TestParamInfo<PerftCase>& info) {
                           // Test names may hold just letters, digits and underscores, so the
                           // descriptions cannot serve. A case inserted in the middle renumbers
                           // those after it; the trace prints the description and the FEN to
                           // identify it.
                           return "case" + std::to_string(info.index);
                         });

// The generators give their moves in different orders. Sorting makes the lists comparable, and a
// move that is missing or listed twice still shows as a difference.
std::vector<std::string> sortedTexts(const std::vector<Move>& moves) {
  std::vector<std::string> texts;
  for (Move move : moves) texts.push_back(formatMove(move));
  std::sort(texts.begin(), texts.end());
  return texts;
}

// The castling moves among the texts: the king's moves onto a square of its own.
std::string castlingsAmong(const Position& position, const std::vector<std::string>& texts) {
  std::string castlings;
  for (const std::string& text : texts) {
    // The text is parsed back into a move to look up both of its squares on the board.
    const Move move = parseCoordinateMove(text);
    const Piece piece = position.board[moveFrom(move)], target = position.board[moveTo(move)];
    // No other legal move lands on a piece of the mover's colour, so this picks out castling
    // alone. The empty square is ruled out before its colour is asked for.
    if (kindOf(piece) != KING || target == NO_PIECE || colourOf(target) != colourOf(piece)) continue;
    // Keeps the order of the input, which is sorted, with one space between moves; without
    // castlings the result is empty.
    castlings += (castlings.empty() ? "" : " ") + text;
  }
  return castlings;
}

// The castling moves and the number of legal moves as stockfish gives them.
struct CastlingCase {
  const char* what;
  const char* fen;
  // Must be in alphabetical order with single spaces, as castlingsAmong builds it, and empty when
  // no castling is legal.
  const char* castlings;
  // Counts the castlings too. In the first case the king has 4 ordinary moves, the a-rook 7 and
  // the h-rook 12, and the two castlings make 25.
  int legalMoves;
};

// The king ends on the c- or g-file and its rook on d or f. The squares the king stands on,
// crosses and reaches must be free of attack, while the rook's own squares need only be empty. So
// with a black rook on f8, the king on g1 may castle with h1, because it stays put, but not with
// a1, because it would cross f1. With a queen on a1, a rook on b1 and the king on c1, castling
// with b1 would uncover the queen's check along the rank.
const CastlingCase CASTLING_CASES[] = {
    {"the king on b castles both ways", "4k3/8/8/8/8/8/8/RK5R w HA - 0 1", "b1a1 b1h1", 25},
    {"the king on g stays while its rook crosses over", "4k3/8/8/8/8/8/8/R5KR w HA - 0 1", "g1a1 g1h1", 25},
    {"king and rook swap squares on the queen's side", "4k3/8/8/8/8/8/8/2RK3R w HC - 0 1", "d1c1 d1h1", 25},
    {"king and rook swap squares on the king's side", "4k3/8/8/8/8/8/8/R4KR1 w GA - 0 1", "f1a1 f1g1", 25},
    {"the king lands where its rook stood, king's side", "4k3/8/8/8/8/8/8/R3K1R1 w GA - 0 1", "e1a1 e1g1", 26},
    {"the king lands where its rook stood, queen's side", "4k3/8/8/8/8/8/8/2R1K2R w HC - 0 1", "e1c1 e1h1", 26},
    {"the rook on d stays", "4k3/8/8/8/8/8/8/3RK2R w HD - 0 1", "e1d1 e1h1", 25},
    {"the rook on f stays", "4k3/8/8/8/8/8/8/R3KR2 w FA - 0 1", "e1a1 e1f1", 25},
    {"a square the king crosses is attacked", "4r1k1/8/8/8/8/8/8/RK5R w HA - 0 1", "b1a1", 24},
    {"the king's destination is attacked", "3k2r1/8/8/8/8/8/8/RK5R w HA - 0 1", "b1a1", 24},
    {"the rook's destination may be attacked", "3r2k1/8/8/8/8/8/8/RK5R w HA - 0 1", "b1a1", 24},
    {"the rook crosses an attacked square the king does not", "5rk1/8/8/8/8/8/8/R5KR w HA - 0 1", "g1h1", 22},
    {"the other rook stands on the king's destination", "4k3/8/8/8/8/8/8/RKR5 w CA - 0 1", "b1c1", 23},
    {"the other rook stands on the rook's destination", "4k3/8/8/8/8/8/8/5RKR w HF - 0 1", "g1f1", 23},
    {"the rook leaving opens the rank onto the king", "4k3/8/8/8/8/8/8/qRK4R w HB - 0 1", "c1h1", 16},
    {"no castling out of check", "4k3/8/8/8/8/8/4r3/R3K2R w HA - 0 1", "", 3},
    {"black castles the same way", "rk5r/8/8/8/8/8/8/4K3 b ha - 0 1", "b8a8 b8h8", 25},
    {"X-FEN names an inner rook by its file", "4k3/8/8/8/8/8/8/RR2K2R w KB - 0 1", "e1b1 e1h1", 32},
    {"X-FEN's Q is the outer rook, blocked by the inner one", "4k3/8/8/8/8/8/8/RR2K2R w KQ - 0 1", "e1h1", 31},
    {"the standard setup castles onto the rooks", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1a1 e1h1", 26},
};

// The parameterised cases run as Cases/Chess960Castling, so the plain TEST of the same name
// further down forms a suite of its own and does not use this class.
class Chess960Castling : public ::testing::TestWithParam<CastlingCase> {};

// Every list of legal moves has the castling moves the case names, and the same moves
// as the others: the direct generator, the root list the picker gives, and the words
// the legality test for outside moves accepts. The counters agree a few plies deep.
TEST_P(Chess960Castling, EveryListHasTheCastlingMoves) {
  const CastlingCase& test = GetParam();
  SCOPED_TRACE(std::string(test.what) + ": " + test.fen);
  auto context = contextFromFen(test.fen, true);
  const Position& position = context->position;
  Move moves[MAX_MOVES];
  // generateLegalMoves fills the array from its start and returns the count. The sorted result is
  // the reference for the other lists.
  const std::vector<std::string> generated =
      sortedTexts(std::vector<Move>(moves, moves + generateLegalMoves(position, moves)));
  EXPECT_EQ(test.legalMoves, static_cast<int>(generated.size()));
  // One side is a std::string, so the text is compared and not the pointer.
  EXPECT_EQ(test.castlings, castlingsAmong(position, generated));
  EXPECT_EQ(generated, sortedTexts(sample_positions::legalMoves(position)));
  MoveList list;
  getLegalMoves(*context, list);
  EXPECT_EQ(generated, sortedTexts(std::vector<Move>(list.moves, list.moves + list.numberOfMoves)));
  // Starts at 2 because the lists above already cover the first ply. The deeper plies play the
  // castlings on the board and generate replies from the result, with no peer count to compare
  // against here.
  for (int depth = 2; depth <= 3; ++depth) {
    EXPECT_EQ(perft(context->position, depth), countLeavesWithPicker(context->position, depth)) << "depth " << depth;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Chess960Castling, ::testing::ValuesIn(CASTLING_CASES),
                         [](const ::testing::TestParamInfo<CastlingCase>& info) {
                           // Named by index, for the same reason as the perft cases.
                           return "case" + std::to_string(info.index);
                         });

// With UCI_Chess960 off nothing changes: castling is the king's two-square move.
TEST(Chess960Castling, TheStandardGameKeepsTheTwoSquareMove) {
  const char* fen = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
  auto standard = contextFromFen(fen);
  auto chess960 = contextFromFen(fen, true);
  // In Chess960 mode g1 and c1 are just empty squares two files away, out of the king's reach.
  for (const char* text : {"e1g1", "e1c1"}) {
    EXPECT_TRUE(isLegalMove(standard->position, parseCoordinateMove(text))) << text;
    EXPECT_FALSE(isLegalMove(chess960->position, parseCoordinateMove(text))) << text;
  }
  // In the standard game these words have the king take its own rook, so they must be refused.
  for (const char* text : {"e1h1", "e1a1"}) {
    EXPECT_FALSE(isLegalMove(standard->position, parseCoordinateMove(text))) << text;
    EXPECT_TRUE(isLegalMove(chess960->position, parseCoordinateMove(text))) << text;
  }
  // The mode must not enter the key: the same pieces, rights and side to move hash alike in both.
  EXPECT_EQ(standard->position.hashKey, chess960->position.hashKey);
}

}  // namespace
