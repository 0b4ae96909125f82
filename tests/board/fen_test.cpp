/*
 * Checks how FEN text becomes a position and is written back, and which positions count as
 * searchable. Some tests call readFen alone, to see its return value and the raw fields; others go
 * through contextFromFen, where completion also corrects castling rights and en-passant squares
 * that do not fit the board. The tests share no state, as each builds its own positions.
 */
#include "board/fen.h"

#include <gtest/gtest.h>

#include <string>

#include "board/legality.h"
#include "board/make_move.h"
#include "board/position.h"
#include "test_support.h"

namespace {

// The text passes through contextFromFen, so completion has run before writing. Only a FEN whose
// rights and en-passant square fit its board can come back unchanged.
std::string roundTrip(const char* fen) {
  auto context = contextFromFen(fen);
  char buffer[256];
  writeFen(context->position, buffer);
  return buffer;
}

TEST(Fen, WellFormedTextReadsAndWritesBackIdentically) {
  for (const char* fen : {START_FEN, "rn3rk1/pbppq1pp/1p2pb2/4N2Q/3PN3/3B4/PPP2PPP/R3K2R w KQ - 4 11",
                          "8/8/1R5p/q5pk/PR3pP1/7P/8/7K b - g3 0 1",
                          "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"}) {
    EXPECT_EQ(fen, roundTrip(fen));
  }
  Position position{};
  ASSERT_EQ(0, readFen("rn3rk1/pbppq1pp/1p2pb2/4N2Q/3PN3/3B4/PPP2PPP/R3K2R w KQ - 4 11", position));
  // The two white rights are the low bits, 1 and 2 together; all four rights make 15.
  EXPECT_EQ(3, position.castlingRights);
  EXPECT_EQ(NO_SQUARE, position.enPassantSquare);
  EXPECT_EQ(4, position.halfMoveClock);
  EXPECT_EQ(11, position.moveNumber);
}

TEST(Fen, EnPassantAndCastlingAreCorrectedByCompletion) {
  auto kept = contextFromFen("8/8/1R5p/q5pk/PR3pP1/7P/8/7K b - g3 0 1");
  EXPECT_EQ(G3, kept->position.enPassantSquare);
  // With the pawn still on e2 and White to move, no double step can have crossed e3.
  auto dropped = contextFromFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e3 0 1");
  EXPECT_EQ(NO_SQUARE, dropped->position.enPassantSquare);
  // The white king stands on d1 instead of e1, so both white rights go although the rooks are on
  // a1 and h1. Black's king and rooks are at home and keep theirs.
  auto narrowed = contextFromFen("r3k2r/8/8/8/8/8/8/R2K3R w KQkq - 0 1");
  EXPECT_EQ(CASTLE_BLACK_KINGSIDE | CASTLE_BLACK_QUEENSIDE, narrowed->position.castlingRights);
  // Repeated letters name the same right; they never add up to bits that do not exist.
  auto repeated = contextFromFen("r3k2r/8/8/8/8/8/8/R3K2R w KKKKQQQQkkkkqqqq - 0 1");
  EXPECT_EQ(15, repeated->position.castlingRights);
}

TEST(Fen, MalformedTextFailsWithoutWritingOutsideTheBoard) {
  struct Case {
    const char* fen;
    const char* why;
  } cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w KQkq - 0 1", "seven ranks"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/8 w KQkq - 0 1", "nine ranks"},
      {"rnbqkbnrr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "nine squares on a rank"},
      {"rnbqkbnr/pppppppp/45/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "runs adding up to nine"},
      {"rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "nine is no digit here"},
      {"rnbqkbnr/pppppppp/0/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "zero is no digit here"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1", "side"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkx - 0 1", "castling letter"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e4 0 1", "en-passant rank"},
      {" rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "leading blank"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - x 1", "clock"},
      {"", "empty"},
      {"\xff\xfe/", "bytes outside 7-bit"},
  };
  for (const Case& c : cases) {
    // A fresh zeroed position for each case keeps what an earlier failed read stored out of the
    // next one.
    Position position{};
    EXPECT_EQ(-1, readFen(c.fen, position)) << c.why;
  }
}

TEST(Fen, ShortTextKeepsWhatWasReadAndDefaultsTheMoveNumber) {
  Position position{};
  // A value the text does not contain: the 1 expected below can then come only from readFen
  // setting its default.
  position.moveNumber = 77;
  // The text ends before the half-move clock, which makes the read fail, yet the side, rights and
  // en-passant square read up to there stay in the position.
  EXPECT_EQ(-1, readFen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3", position));
  EXPECT_EQ(BLACK, position.activeColour);
  EXPECT_EQ(15, position.castlingRights);
  EXPECT_EQ(E3, position.enPassantSquare);
  EXPECT_EQ(0, position.halfMoveClock);
  EXPECT_EQ(1, position.moveNumber);
  // With a clock but no move number the read succeeds, so of the two counters only the clock is
  // required.
  EXPECT_EQ(0, readFen("8/8/8/8/8/8/8/K6k w - - 3 ", position));
  EXPECT_EQ(1, position.moveNumber);
}

TEST(Fen, UnsearchablePositionsAreRecognised) {
  // The limits are tried from both sides: fifteen queens and a king make sixteen men and pass, one
  // queen more fails. Being in check rules a position out only for the side that has just moved,
  // because its king could be taken at once.
  struct Case {
    const char* fen;
    bool searchable;
  } cases[] = {
      {START_FEN, true},
      {"8/8/8/8/8/8/8/8 w - - 0 1", false},                              // no kings
      {"k7/8/8/8/8/8/8/KK6 w - - 0 1", false},                           // two white kings
      {"k7/8/8/8/8/8/8/K6P w - - 0 1", false},                           // pawn on the first rank
      {"k6P/8/8/8/8/8/8/K7 w - - 0 1", false},                           // pawn on the last rank
      {"k7/8/8/8/8/8/8/K6r b - - 0 1", false},                           // the side not to move is in check
      {"k7/8/8/8/8/8/8/K6r w - - 0 1", true},                            // the side to move is in check
      {"k7/pppppppp/p7/8/8/8/8/K7 w - - 0 1", false},                    // nine black pawns
      {"kqqqqqqq/qqqqqqqq/8/8/8/8/8/K7 w - - 0 1", true},                // fifteen queens and a king: sixteen men
      {"qqqqqqqq/qqqqqqqq/k7/8/8/8/8/K7 w - - 0 1", false},              // seventeen men
      {"1n1n1n1n/n1n1n1n1/1n1n1n1n/n1n1n1nk/8/8/8/K7 w - - 0 1", false}, // more than 15 knights
  };
  for (const Case& c : cases) {
    // Building the context does not depend on the position being searchable: even the board
    // without kings gets one, and the test is a separate call.
    auto context = contextFromFen(c.fen);
    EXPECT_EQ(c.searchable, isSearchablePosition(context->position)) << c.fen;
  }
}

}  // namespace

namespace {

// Counters far beyond any game are bounded, so that making moves (and numbering
// them in game records) never overflows them.
TEST(Fen, HugeCountersAreBounded) {
  auto context = contextFromFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 99999999999999 99999999999999");
  EXPECT_EQ(1000000000, context->position.halfMoveClock);
  EXPECT_EQ(1000000000, context->position.moveNumber);
  // The bound applies when the text is read, not when moves are made: a quiet knight move still
  // counts on from 1000000000 to 1000000001, which leaves ample room in a 32-bit int.
  makeMove(*context, makeMoveWord(G1, F3));
  EXPECT_EQ(1000000001, context->position.halfMoveClock);
  // Negative counters are held to the same size, with their sign kept.
  auto negative = contextFromFen("4k3/8/8/8/8/8/8/4K3 w - - -99999999999999 1");
  EXPECT_EQ(-1000000000, negative->position.halfMoveClock);
}

// An en-passant square the double step cannot have crossed is dropped: the capture
// onto an occupied square would lose that piece when taken back.
TEST(Fen, EnPassantSquaresThatNoDoubleStepLeftAreDropped) {
  // Both the crossed square and the one the pawn started from must be empty. For g3 that means g3
  // and g2, for d6 it means d6 and d7; the second, third, fifth and sixth cases each put a man on
  // one of them.
  struct Case {
    const char* fen;
    Square enPassant;
  } cases[] = {
      {"8/8/8/q3pk2/PR3qPp/8/8/K7 b - g3 0 1", G3},
      {"8/8/8/q3pk2/PR3qPp/6P1/8/K7 b - g3 0 1", NO_SQUARE},
      {"8/8/8/q3pk2/PR3qPp/8/6N1/K7 b - g3 0 1", NO_SQUARE},
      {"k7/8/8/3pP3/8/8/8/K7 w - d6 0 1", D6},
      {"k7/3n4/8/3pP3/8/8/8/K7 w - d6 0 1", NO_SQUARE},
      {"k7/8/3n4/3pP3/8/8/8/K7 w - d6 0 1", NO_SQUARE},
  };
  for (const Case& c : cases) EXPECT_EQ(c.enPassant, contextFromFen(c.fen)->position.enPassantSquare) << c.fen;
}

}  // namespace
