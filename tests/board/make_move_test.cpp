/*
 * Plays moves and takes them back, comparing the fields that makeMove and makeMoveInSearch update
 * step by step with the same fields computed from scratch. The scratch side comes from
 * completePosition, computeHashKey and computePawnHashKey. The search make is preceded by
 * saveNodeState, and unmakeMove takes back both kinds of make, the last move first. Moves come
 * from a fixed table, from seeded random games and from the perft suite.
 */
#include "board/make_move.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "board/bitboard.h"
#include "board/fen.h"
#include "board/legality.h"
#include "board/move_text.h"
#include "board/position.h"
#include "board/zobrist.h"
#include "search/search_node.h"
#include "test_support.h"

namespace {

// Every legal move, found by trying every from/to/promotion word: slow, but
// independent of the move generators.
std::vector<Move> bruteForceLegalMoves(const Position& position) {
  std::vector<Move> moves;
  for (Square from = 0; from < 64; ++from) {
    if (position.board[from] == NO_PIECE || colourOf(position.board[from]) != position.activeColour) continue;
    for (Square to = 0; to < 64; ++to) {
      // Promotion 0 stands for an ordinary move. A word with a promotion piece is legal only for a
      // pawn reaching the last rank, and there the word without one is not, so no move is listed
      // twice.
      for (Piece promotion : {0, QUEEN, ROOK, BISHOP, KNIGHT}) {
        const Move move = makeMoveWord(from, to, promotion);
        if (isLegalMove(position, move)) moves.push_back(move);
      }
    }
  }
  return moves;
}

// Comparing field by field, instead of all bytes at once, lets a failure name the field that went
// wrong.
void expectSamePosition(const Position& actual, const Position& expected) {
  EXPECT_EQ(0, std::memcmp(actual.board, expected.board, sizeof actual.board));
  EXPECT_EQ(actual.activeColour, expected.activeColour);
  EXPECT_EQ(actual.castlingRights, expected.castlingRights);
  EXPECT_EQ(actual.enPassantSquare, expected.enPassantSquare);
  EXPECT_EQ(actual.moveNumber, expected.moveNumber);
  EXPECT_EQ(actual.halfMoveClock, expected.halfMoveClock);
  EXPECT_EQ(actual.allPieces, expected.allPieces);
  for (int c = 0; c < 2; ++c) {
    EXPECT_EQ(actual.piecesOfColour[c], expected.piecesOfColour[c]);
    EXPECT_EQ(actual.kingSquare[c], expected.kingSquare[c]);
    EXPECT_EQ(actual.numberOfPieces[c], expected.numberOfPieces[c]);
    EXPECT_EQ(actual.numberOfPawns[c], expected.numberOfPawns[c]);
    EXPECT_EQ(actual.openingValue[c], expected.openingValue[c]);
    EXPECT_EQ(actual.endgameValue[c], expected.endgameValue[c]);
  }
  for (int p = 0; p < 16; ++p) EXPECT_EQ(actual.piecesOfType[p], expected.piecesOfType[p]) << "piece " << p;
  EXPECT_EQ(actual.materialSignature, expected.materialSignature);
  EXPECT_EQ(actual.hashKey, expected.hashKey);
  EXPECT_EQ(actual.pawnHashKey, expected.pawnHashKey);
}

// The position after a move, completed from scratch: what the incremental
// fields must equal.
Position recomputed(const Position& position) {
  // completePosition rewrites its argument, so it works on a copy and the position under test
  // stays as the make left it.
  Position copy = position;
  completePosition(copy);
  return copy;
}

struct MoveCase {
  const char* name;
  const char* fen;
  Move move;
};

// The kinds differ in what a make has to touch: en passant removes a pawn from a square other than
// the destination, a promotion changes the piece, castling moves two men, and h1 takes h8 ends a
// right on each side.
const MoveCase MOVE_KINDS[] = {
    {"quiet", START_FEN, makeMoveWord(G1, F3)},
    {"capture", "rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2", makeMoveWord(E4, D5)},
    {"double step", START_FEN, makeMoveWord(E2, E4)},
    {"en passant", "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", makeMoveWord(E5, F6)},
    {"promotion to queen", "8/4P3/8/8/8/8/5k2/K7 w - - 0 1", makeMoveWord(E7, E8, QUEEN)},
    {"promotion to rook", "8/4P3/8/8/8/8/5k2/K7 w - - 0 1", makeMoveWord(E7, E8, ROOK)},
    {"promotion to bishop", "8/4P3/8/8/8/8/5k2/K7 w - - 0 1", makeMoveWord(E7, E8, BISHOP)},
    {"promotion to knight", "8/4P3/8/8/8/8/5k2/K7 w - - 0 1", makeMoveWord(E7, E8, KNIGHT)},
    {"capturing promotion", "3r4/4P3/8/8/8/8/5k2/K7 w - - 0 1", makeMoveWord(E7, D8, QUEEN)},
    {"capturing under-promotion", "3r4/4P3/8/8/8/8/5k2/K7 w - - 0 1", makeMoveWord(E7, D8, KNIGHT)},
    {"black promotion capture", "k7/8/8/8/8/8/1p6/2R4K b - - 0 1", makeMoveWord(B2, C1, QUEEN)},
    {"white kingside castling", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", makeMoveWord(E1, G1)},
    {"white queenside castling", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", makeMoveWord(E1, C1)},
    {"black kingside castling", "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", makeMoveWord(E8, G8)},
    {"black queenside castling", "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", makeMoveWord(E8, C8)},
    {"rook takes rook on h8", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", makeMoveWord(H1, H8)},
    {"null move", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", NULL_MOVE},
};

TEST(MakeMove, EveryKindOfMoveKeepsTheDerivedFieldsAndUnmakeRestoresAll) {
  for (const MoveCase& c : MOVE_KINDS) {
    SCOPED_TRACE(c.name);
    auto context = contextFromFen(c.fen);
    const Position before = context->position;
    // Both variants run on the same context. The second starts from the right position only
    // because the first unmake restored everything, which the last comparison of the loop body
    // checks.
    for (bool searchVariant : {false, true}) {
      if (searchVariant) {
        saveNodeState(*context);
        // The move itself lies in the low 16 bits. Filling the bits above, where move ordering
        // keeps its values, shows that the make ignores them, for the null move too.
        EXPECT_EQ(0, makeMoveInSearch(*context, c.move | 0x7FFF0000, CHILD_PROBES_TABLE));
      } else {
        EXPECT_EQ(0, makeMove(*context, c.move));
      }
      EXPECT_EQ(1, context->ply);
      Position expected = recomputed(context->position);
      expected.castlingRights = context->position.castlingRights;  // completePosition may only narrow them
      expectSamePosition(context->position, expected);
      unmakeMove(*context);
      EXPECT_EQ(0, context->ply);
      expectSamePosition(context->position, before);
    }
  }
}

TEST(MakeMove, EnPassantSquareAndCastlingRightsFollowTheMoves) {
  auto context = contextFromFen(START_FEN);
  makeMove(*context, makeMoveWord(E2, E4));
  EXPECT_EQ(E3, context->position.enPassantSquare);  // set although no black pawn can take
  // The en-passant square is part of the key even when no pawn can capture there, so the
  // incremental and the scratch key must both include it.
  EXPECT_EQ(context->position.hashKey, computeHashKey(context->position));
  makeMove(*context, makeMoveWord(G8, F6));
  EXPECT_EQ(NO_SQUARE, context->position.enPassantSquare);

  auto castling = contextFromFen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 5 1");
  // One capture ends two rights: White's kingside right as the rook leaves h1, and Black's as the
  // rook on h8 is taken.
  makeMove(*castling, makeMoveWord(H1, H8));
  EXPECT_EQ(CASTLE_WHITE_QUEENSIDE | CASTLE_BLACK_QUEENSIDE, castling->position.castlingRights);
  unmakeMove(*castling);
  // A king move ends both rights of its side. It is neither a capture nor a pawn move, so the
  // clock goes from 5 to 6.
  makeMove(*castling, makeMoveWord(E1, E2));
  EXPECT_EQ(CASTLE_BLACK_KINGSIDE | CASTLE_BLACK_QUEENSIDE, castling->position.castlingRights);
  EXPECT_EQ(6, castling->position.halfMoveClock);
  unmakeMove(*castling);
  makeMove(*castling, makeMoveWord(E1, G1));
  EXPECT_EQ(0, castling->position.halfMoveClock);  // castling resets the clock
  unmakeMove(*castling);
  makeMove(*castling, NULL_MOVE);
  // A null move leaves the clock alone: it neither adds to the 5 nor resets it.
  EXPECT_EQ(5, castling->position.halfMoveClock);
}

// The make has to report these cases itself: once the king stands on g1, a look at its square no
// longer shows that e1 or f1 was attacked.
TEST(MakeMove, CastlingFromOrThroughAttackIsReported) {
  struct Case {
    const char* fen;
    int expected;
  } cases[] = {
      {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", 0},
      {"4k3/8/8/8/8/8/6b1/4K2R w K - 0 1", 1},   // bishop on g2 hits f1
      {"4kr2/8/8/8/8/8/8/4K2R w K - 0 1", 1},    // rook on f8 hits f1
      {"4r1k1/8/8/8/8/8/8/4K2R w K - 0 1", 1},   // rook on e8 hits e1
      {"4k1r1/8/8/8/8/8/8/4K2R w K - 0 1", 0},   // only g1 attacked: for the caller's check test
  };
  for (const Case& c : cases) {
    auto context = contextFromFen(c.fen);
    EXPECT_EQ(c.expected, makeMove(*context, makeMoveWord(E1, G1))) << c.fen;
  }
}

TEST(MakeMove, UnderPromotionUpdatesSignatureAndCounts) {
  auto context = contextFromFen("8/4P3/8/8/8/8/5k2/K7 w - - 0 1");
  makeMove(*context, makeMoveWord(E7, E8, KNIGHT));
  EXPECT_EQ(1, pieceCount(context->position, WHITE_KNIGHT));
  EXPECT_EQ(0, context->position.numberOfPawns[WHITE]);
  // The king is counted here: king and new knight make two.
  EXPECT_EQ(2, context->position.numberOfPieces[WHITE]);
  // Without pawns the pawn key is 0, although both kings are still on the board, so kings add
  // nothing to it.
  EXPECT_EQ(0u, context->position.pawnHashKey);
}

TEST(MakeMove, RandomGamesKeepIncrementalKeysEqualToScratchKeys) {
  // The fixed seed makes every run play the same games, so a failure can be repeated.
  std::mt19937 random(12345);
  for (int game = 0; game < 6; ++game) {
    auto context = contextFromFen(START_FEN);
    std::vector<Position> history;
    for (int ply = 0; ply < 60; ++ply) {
      const std::vector<Move> moves = bruteForceLegalMoves(context->position);
      // Stops at mate or stalemate, where the modulo below would divide by zero, and before the
      // context's ply records run out.
      if (moves.empty() || context->ply >= MAX_PLY_RECORDS - 1) break;
      // Stored before the move, so the last entry is the position that the next unmake has to
      // bring back.
      history.push_back(context->position);
      const Move move = moves[random() % moves.size()];
      saveNodeState(*context);
      makeMoveInSearch(*context, move, CHILD_PROBES_TABLE);
      ASSERT_EQ(context->position.hashKey, computeHashKey(context->position));
      ASSERT_EQ(context->position.pawnHashKey, computePawnHashKey(context->position));
      // No field is copied over here, so the castling rights and en-passant squares that arise in
      // play must also pass through completion unchanged.
      Position expected = recomputed(context->position);
      expectSamePosition(context->position, expected);
    }
    while (!history.empty()) {
      unmakeMove(*context);
      expectSamePosition(context->position, history.back());
      history.pop_back();
    }
  }
}

// The key a move leads to, which the make stores and by which the search loads the
// child's table bucket before the move, is the key of the position after the move
// computed from scratch: for every legal move of every perft-suite position (castling,
// en passant and promotions among them), and for the null move.
TEST(HashKeys, TheKeyAfterAMoveIsTheScratchKeyOfThePositionItLeadsTo) {
  std::ifstream suite(std::string(VORANTIS_TEST_DATA_DIR) + "/perftsuite.epd");
  for (std::string line; std::getline(suite, line);) {
    // The FEN is the part of the line before the first semicolon; a line without one is taken
    // whole.
    auto context = contextFromFen(line.substr(0, line.find(';')));
    MoveList list;
    getLegalMoves(*context, list);
    std::vector<Move> moves(list.moves, list.moves + list.numberOfMoves);
    moves.push_back(NULL_MOVE);
    for (const Move move : moves) {
      // The key has to be asked for before the make, since keyAfterMove works from the position
      // the move is played in.
      const std::uint64_t key = keyAfterMove(context->position, move);
      makeMove(*context, move);
      ASSERT_EQ(computeHashKey(context->position), key) << line << " move " << formatMove(move);
      unmakeMove(*context);
    }
  }
}

TEST(HashKeys, KnownValuesAndTranspositions) {
  // Fixed values pin the key table, so a change in how it is filled shows up here.
  EXPECT_EQ(0xa868cb4fc62e5b19ULL, zobristKeys[0][0]);
  EXPECT_EQ(0xaa9a3fdcc238e0baULL, zobristKeys[4][4]);
  for (int a = 0; a < 1024; ++a) {
    // Runs over all pairs of the 16 by 64 table, with 70 standing for row 1, column 6. Keys are
    // combined by XOR, so two equal ones would cancel out or stand in for each other, and
    // different positions would share a key.
    for (int b = a + 1; b < 1024; ++b) ASSERT_NE(zobristKeys[a / 64][a % 64], zobristKeys[b / 64][b % 64]);
  }
  auto context = contextFromFen(START_FEN);
  const std::uint64_t start = context->position.hashKey;
  for (Move move : {makeMoveWord(G1, F3), makeMoveWord(G8, F6), makeMoveWord(F3, G1), makeMoveWord(F6, G8)}) {
    makeMove(*context, move);
  }
  // Both knights are back after four plies. The half-move clock has moved on, yet the key is the
  // same, so the counters are not part of it and repeated positions can be recognised.
  EXPECT_EQ(start, context->position.hashKey);

  auto afterE4 = contextFromFen(START_FEN);
  makeMove(*afterE4, makeMoveWord(E2, E4));
  Position withoutEnPassant = afterE4->position;
  withoutEnPassant.enPassantSquare = NO_SQUARE;
  // Row 0 supplies the en-passant key, so clearing the square changes the key by exactly that one
  // entry.
  EXPECT_EQ(afterE4->position.hashKey ^ zobristKeys[0][E3], computeHashKey(withoutEnPassant));
  const std::uint64_t pawnKey = afterE4->position.pawnHashKey;
  const std::uint64_t key = afterE4->position.hashKey;
  makeMove(*afterE4, NULL_MOVE);
  // Passing the turn inverts all 64 bits of the key, and the null move also takes out the e3
  // entry. XOR and inversion can be applied in either order.
  EXPECT_EQ(~key ^ zobristKeys[0][E3], afterE4->position.hashKey);
  // The pawn key depends on neither the side to move nor the en-passant square, so a null move
  // leaves it as it was.
  EXPECT_EQ(pawnKey, afterE4->position.pawnHashKey);
}

}  // namespace
