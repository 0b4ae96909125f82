#include "tools/san.h"

#include <gtest/gtest.h>

#include <string>

#include "board/legality.h"
#include "board/move_text.h"
#include "board/position.h"
#include "sample_positions.h"
#include "test_support.h"

namespace {

TEST(SanReading, EveryWrittenFormGivesItsMove) {
  struct Case {
    const char* fen;
    const char* text;
    Move expected;
  } cases[] = {
      // A file names one of two knights that reach d7; without it the higher one is taken.
      {"1n2k3/8/5n2/8/8/8/8/4K3 b - - 0 1", "Nbd7", makeMoveWord(B8, D7)},
      {"1n2k3/8/5n2/8/8/8/8/4K3 b - - 0 1", "Nfd7", makeMoveWord(F6, D7)},
      {"1n2k3/8/5n2/8/8/8/8/4K3 b - - 0 1", "Nd7", makeMoveWord(B8, D7)},
      // A rank names one of two knights on the same file.
      {"4k3/8/8/6N1/8/8/8/4K1N1 w - - 0 1", "N1f3", makeMoveWord(G1, F3)},
      {"4k3/8/8/6N1/8/8/8/4K1N1 w - - 0 1", "N5f3", makeMoveWord(G5, F3)},
      // File and rank: taken as written, even with no queen on h4.
      {START_FEN, "Qh4xe1", makeMoveWord(H4, E1)},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "exd6", makeMoveWord(E5, D6)},
      {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "e4", makeMoveWord(E2, E4)},
      {"4k3/8/8/8/8/4P3/8/4K3 w - - 0 1", "e4", makeMoveWord(E3, E4)},
      {"4k3/4p3/8/8/8/8/8/4K3 b - - 0 1", "e5", makeMoveWord(E7, E5)},
      {"8/4P3/8/8/8/8/k7/4K3 w - - 0 1", "e8=N", makeMoveWord(E7, E8, KNIGHT)},
      {"8/4P3/8/8/8/8/k7/4K3 w - - 0 1", "e8=R", makeMoveWord(E7, E8, ROOK)},
      {"8/4P3/8/8/8/8/k7/4K3 w - - 0 1", "e8=B!", makeMoveWord(E7, E8, BISHOP)},
      {"8/4P3/8/8/8/8/k7/4K3 w - - 0 1", "e8=Q+", makeMoveWord(E7, E8, QUEEN)},
      {"3r4/4P3/8/8/8/8/k7/4K3 w - - 0 1", "exd8=K", makeMoveWord(E7, D8, QUEEN)},
      // Without "=" the promotion piece is not read.
      {"8/4P3/8/8/8/8/k7/4K3 w - - 0 1", "e8Q", makeMoveWord(E7, E8)},
      {"r3k3/8/8/8/8/8/8/3K4 b q - 0 1", "O-O-O+", makeMoveWord(E8, C8)},
      {"r3k2r/8/8/8/8/8/8/4K3 b kq - 0 1", "O-O", makeMoveWord(E8, G8)},
      {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "O-O", makeMoveWord(E1, G1)},
      {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "O-O-O", makeMoveWord(E1, C1)},
      {"4k3/8/8/8/8/8/5p2/4K3 w - - 0 1", "Kxf2#", makeMoveWord(E1, F2)},
      // Of two rooks that reach d4 the higher one is pinned, so the lower one is taken;
      // when none is legal the lowest is returned all the same.
      {"4r1k1/8/8/8/R3R3/8/8/4K3 w - - 0 1", "Rd4", makeMoveWord(A4, D4)},
      {"4r1k1/8/8/8/4R3/8/8/4K3 w - - 0 1", "Rd4", makeMoveWord(E4, D4)},
  };
  for (const Case& c : cases) {
    auto context = contextFromFen(c.fen);
    EXPECT_EQ(c.expected, parseSan(c.text, context->position)) << c.text << " in " << c.fen;
  }
  EXPECT_EQ(388u, makeMoveWord(E1, G1));
  EXPECT_EQ(132u, makeMoveWord(E1, C1));
  EXPECT_EQ(4028u, makeMoveWord(E8, G8));
  EXPECT_EQ(3772u, makeMoveWord(E8, C8));
}

TEST(SanReading, TextsThatAreNoMovesGiveNoMove) {
  auto context = contextFromFen(START_FEN);
  for (const char* text : {"", "x", "1-0", "*", "e", "e9", "i4", "ab", "e1", "N", "Nf", "Ni3", "Nf9", "Qd5",
                           "0-0", "$1", "exj5", "ex", "Kg3", "Zf3"}) {
    EXPECT_EQ(NO_MOVE, parseSan(text, context->position)) << '"' << text << '"';
  }
  // Black pawns are read towards black's side.
  auto black = contextFromFen("4k3/8/8/8/8/8/8/4K3 b - - 0 1");
  EXPECT_EQ(NO_MOVE, parseSan("e8", black->position));
}

TEST(SanReading, TokensEndAtTheirMarksAndAfterFifteenCharacters) {
  auto context = contextFromFen(START_FEN);
  EXPECT_EQ(makeMoveWord(G1, F3), parseSan("Nf3!? {good}", context->position));
  EXPECT_EQ(makeMoveWord(G1, F3), parseSan("Nf3)", context->position));
  EXPECT_EQ(makeMoveWord(G1, F3), parseSan("Nf3\tNc6", context->position));
  // Only the first 15 characters count: the target is read from "...xxxxf3".
  EXPECT_EQ(makeMoveWord(G1, F3), parseSan("Nxxxxxxxxxxxf3", context->position));
  EXPECT_EQ(NO_MOVE, parseSan("Nxxxxxxxxxxxxxf3", context->position));
}

TEST(SanWriting, DisambiguationChecksAndIllegalMoves) {
  struct Case {
    const char* fen;
    Move move;
    const char* expected;
  } cases[] = {
      {"4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", makeMoveWord(B1, D2), "Nbd2"},
      {"4k3/8/8/8/8/R7/8/R3K3 w - - 0 1", makeMoveWord(A1, A2), "R1a2"},
      {"4k3/8/8/8/8/Q7/8/Q1Q1K3 w - - 0 1", makeMoveWord(A1, B2), "Qa1b2"},
      // A pinned knight cannot go to f3, so it does not make Nf3 ambiguous.
      {"4k3/8/8/b7/8/8/3N4/4K1N1 w - - 0 1", makeMoveWord(G1, F3), "Nf3"},
      {"6k1/5ppp/8/8/8/8/8/R3K3 w - - 0 1", makeMoveWord(A1, A8), "Ra8#"},
      {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", makeMoveWord(A1, A8), "Ra8+"},
      {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", makeMoveWord(A1, A7), "Ra7"},
      {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", makeMoveWord(A1, A2, QUEEN), "(illegal move: a1-a2)"},
      {START_FEN, makeMoveWord(E2, E5), "(illegal move: e2-e5)"},
      {START_FEN, makeMoveWord(E2, E4), "e4"},
      {START_FEN, makeMoveWord(G1, F3), "Nf3"},
      {"4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", makeMoveWord(E4, D5), "exd5"},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", makeMoveWord(E5, D6), "exd6"},
      {"8/4P3/8/8/8/8/k7/4K3 w - - 0 1", makeMoveWord(E7, E8, QUEEN), "e8=Q"},
      {"3rk3/4P3/8/8/8/8/8/4K3 w - - 0 1", makeMoveWord(E7, D8, KNIGHT), "exd8=N"},
      {"3r4/4P3/8/8/8/8/k7/4K3 w - - 0 1", makeMoveWord(E7, D8, ROOK), "exd8=R"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", makeMoveWord(E1, G1), "O-O"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", makeMoveWord(E1, C1), "O-O-O"},
      {"r3k3/8/8/8/8/8/8/3K4 b q - 0 1", makeMoveWord(E8, C8), "O-O-O+"},
      {"4k3/8/8/8/8/8/5p2/4K3 w - - 0 1", makeMoveWord(E1, F2), "Kxf2"},
      {"4k3/8/8/8/8/8/3q4/4K3 w - - 0 1", makeMoveWord(E1, D2), "Kxd2"},
  };
  for (const Case& c : cases) {
    auto context = contextFromFen(c.fen);
    const Position before = context->position;
    char san[SAN_TEXT_SIZE];
    moveToSan(*context, c.move, san, sizeof san);
    EXPECT_STREQ(c.expected, san) << c.fen;
    EXPECT_EQ(before.hashKey, context->position.hashKey);
    EXPECT_EQ(0, context->ply);
  }
}

// Every legal move of a few busy positions is written and read back as itself.
TEST(SanWriting, WrittenMovesReadBackAsThemselves) {
  for (const char* fen : {START_FEN, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
                          "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
                          "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
                          "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1", "4k3/8/8/8/8/Q7/8/Q1Q1K3 w - - 0 1"}) {
    auto context = contextFromFen(fen);
    int legalMoves = 0;
    for (Square from = 0; from < 64; ++from) {
      for (Square to = 0; to < 64; ++to) {
        for (Piece promotion : {0, QUEEN, ROOK, BISHOP, KNIGHT}) {
          const Move move = makeMoveWord(from, to, promotion);
          if (!isLegalMove(context->position, move)) continue;
          ++legalMoves;
          char san[SAN_TEXT_SIZE];
          moveToSan(*context, move, san, sizeof san);
          EXPECT_EQ(move, parseSan(san, context->position)) << san << " in " << fen;
        }
      }
    }
    EXPECT_GT(legalMoves, 0) << fen;
  }
}

// Chess960 castling, the king taking its rook, is O-O or O-O-O by the rook's side,
// with the check its rook may give; the text reads back as the move.
TEST(SanChess960, CastlingIsWrittenAndReadByTheRooksSide) {
  struct Case {
    const char* fen;
    const char* move;
    const char* san;
  } cases[] = {
      {"4k3/8/8/8/8/8/8/RK5R w HA - 0 1", "b1h1", "O-O"},
      {"4k3/8/8/8/8/8/8/RK5R w HA - 0 1", "b1a1", "O-O-O"},
      {"4k3/8/8/8/8/8/8/R5KR w HA - 0 1", "g1h1", "O-O"},
      {"4k3/8/8/8/8/8/8/2RK3R w HC - 0 1", "d1c1", "O-O-O"},
      {"3k4/8/8/8/8/8/8/2R1K2R w HC - 0 1", "e1c1", "O-O-O+"},
      {"rk5r/8/8/8/8/8/8/5K2 b ha - 0 1", "b8h8", "O-O+"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1h1", "O-O"},
  };
  for (const auto& c : cases) {
    auto context = contextFromFen(c.fen, true);
    const Move move = parseCoordinateMove(c.move);
    char san[SAN_TEXT_SIZE];
    moveToSan(*context, move, san, sizeof san);
    EXPECT_STREQ(c.san, san) << c.fen;
    EXPECT_EQ(move, parseSan(san, context->position)) << c.fen;
  }
  // The two-square move is no castling there.
  auto context = contextFromFen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", true);
  char san[SAN_TEXT_SIZE];
  moveToSan(*context, makeMoveWord(E1, G1), san, sizeof san);
  EXPECT_STREQ("(illegal move: e1-g1)", san);
}

// Every legal move of Chess960 positions is written and read back as itself.
TEST(SanChess960, WrittenMovesReadBackAsThemselves) {
  for (const char* fen : {"r1k1r3/pp1bqppp/2np1n2/2p1p3/2P1P3/2NP1N2/PP1BQPPP/R1K1R3 w KQkq - 0 1",
                          "rr2k2r/pppppppp/8/8/8/8/PPPPPPPP/RR2K2R w KBkb - 0 1",
                          "r3k1r1/1pp1bppp/p1n2n2/3qp3/3P4/1QN1PN2/PPP1BPPP/R3K1R1 b GAga - 0 1"}) {
    auto context = contextFromFen(fen, true);
    int castlings = 0;
    for (const Move move : sample_positions::legalMoves(context->position)) {
      char san[SAN_TEXT_SIZE];
      moveToSan(*context, move, san, sizeof san);
      EXPECT_EQ(move, parseSan(san, context->position)) << san << " in " << fen;
      if (san[0] == 'O') ++castlings;
    }
    EXPECT_EQ(2, castlings) << fen;
  }
}

}  // namespace
