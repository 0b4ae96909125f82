/*
 * Compares the engine's attack functions with a slow reference built on walkedAttacks, over the
 * positions of the perft suite. Each test works out an expected set square by square and compares
 * it with the engine's answer for the same position; the castling test reads the rights and the
 * board directly instead. SCOPED_TRACE adds the FEN to a failure message.
 */
#include "board/attacks.h"

#include <gtest/gtest.h>

#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "board/position.h"
#include "test_support.h"

namespace {

// The shifted 1 has to be of Bitboard type; a plain int could not reach square 63.
Bitboard bit(Square square) { return Bitboard{1} << square; }

// The pieces of the colour whose stepped-out attacks reach the square.
Bitboard walkedAttackers(const Position& position, Square square, Bitboard occupancy, int colour) {
  // Works from the attackers' side: each piece of the colour walks out from its own square. The
  // board says which pieces exist and the occupancy only what blocks them, so the two may differ.
  Bitboard attackers = 0;
  for (Square from = 0; from < 64; ++from) {
    const Piece piece = position.board[from];
    if (piece != NO_PIECE && colourOf(piece) == colour && (walkedAttacks(piece, from, occupancy) & bit(square)) != 0) {
      attackers |= bit(from);
    }
  }
  return attackers;
}

std::vector<std::string> perftSuiteFens() {
  std::vector<std::string> fens;
  std::ifstream suite(std::string(VORANTIS_TEST_DATA_DIR) + "/perftsuite.epd");
  // Keeps the part before the first semicolon, the FEN; a line without one is kept whole.
  for (std::string line; std::getline(suite, line);) fens.push_back(line.substr(0, line.find(';')));
  return fens;
}

// Every square of every perft-suite position, for both colours, with the position's
// occupancy and with each king lifted off it, as the king's own moves are tested.
TEST(Attacks, AttackersOfEverySquareAgreeWithSteppingOut) {
  for (const std::string& fen : perftSuiteFens()) {
    auto context = contextFromFen(fen);
    const Position& position = context->position;
    SCOPED_TRACE(fen);
    // Lifting the king matters for the squares behind it: with a rook on e8 checking a king on e4,
    // e3 looks sheltered until the king is taken off the occupancy.
    for (const Bitboard occupancy : {position.allPieces, position.allPieces & ~bit(position.kingSquare[WHITE]),
                                     position.allPieces & ~bit(position.kingSquare[BLACK])}) {
      for (Square square = 0; square < 64; ++square) {
        Bitboard both = 0;
        for (int colour = WHITE; colour <= BLACK; ++colour) {
          const Bitboard expected = walkedAttackers(position, square, occupancy, colour);
          ASSERT_EQ(expected, attackersOf(position, square, occupancy, colour)) << square << " colour " << colour;
          ASSERT_EQ(expected != 0, isSquareAttacked(position, square, colour, occupancy)) << square;
          both |= expected;
        }
        // The form for both colours must equal the union of the two single results.
        ASSERT_EQ(both, attackersOf<BOTH_COLOURS>(position, square, occupancy)) << square;
        // Occupancy 0 removes all blockers, so sliders run to the edge of the board.
        ASSERT_EQ(walkedAttackers(position, square, 0, WHITE), attackersOnEmptyBoard(position, square, WHITE));
        ASSERT_EQ(walkedAttackers(position, square, 0, BLACK), attackersOnEmptyBoard(position, square, BLACK));
      }
    }
  }
}

TEST(Attacks, PieceAttacksAndPawnAttackSetsAgreeWithSteppingOut) {
  for (const std::string& fen : perftSuiteFens()) {
    auto context = contextFromFen(fen);
    const Position& position = context->position;
    SCOPED_TRACE(fen);
    for (Square square = 0; square < 64; ++square) {
      // Empty squares are not skipped, so the two functions must agree on NO_PIECE as well.
      const Piece piece = position.board[square];
      ASSERT_EQ(walkedAttacks(piece, square, position.allPieces), pieceAttacksFrom(piece, square, position.allPieces))
          << square;
    }
    // The set form also for sets that are not the colour's pawns: the capture
    // generator asks it for the squares a pawn of the other colour takes from.
    for (int colour = WHITE; colour <= BLACK; ++colour) {
      // The full set takes in the edge files, where a capture must not wrap round to the other
      // side of the board.
      for (const Bitboard squares : {position.piecesOfType[PAWN | colour], position.piecesOfColour[WHITE],
                                     position.piecesOfColour[BLACK], ~Bitboard{0}}) {
        Bitboard expected = 0;
        for (Square square = 0; square < 64; ++square) {
          if ((squares & bit(square)) != 0) expected |= walkedAttacks(PAWN | colour, square, 0);
        }
        ASSERT_EQ(expected, squaresAttackedByPawns(squares, colour)) << "colour " << colour;
      }
    }
  }
}

// A piece is pinned when taking it off the board lets an enemy slider reach its king.
TEST(Attacks, PinnedPiecesAreThoseWhoseLeavingUncoversTheirKing) {
  for (const std::string& fen : perftSuiteFens()) {
    auto context = contextFromFen(fen);
    const Position& position = context->position;
    SCOPED_TRACE(fen);
    for (int colour = WHITE; colour <= BLACK; ++colour) {
      const Square king = position.kingSquare[colour];
      Bitboard expected = 0;
      for (Square own = 0; own < 64; ++own) {
        if (own == king || position.board[own] == NO_PIECE || colourOf(position.board[own]) != colour) continue;
        for (Square enemy = 0; enemy < 64; ++enemy) {
          const Piece slider = position.board[enemy];
          if (slider == NO_PIECE || colourOf(slider) == colour) continue;
          const Piece kind = kindOf(slider);
          if (kind != ROOK && kind != BISHOP && kind != QUEEN) continue;
          // The first condition drops sliders that already reach the king; the second requires
          // that lifting this one piece opens the line. With a rook on e8, the king on e1 and a
          // knight on e4, the knight is pinned; add a second piece on e3 and neither is.
          if ((walkedAttacks(slider, enemy, position.allPieces) & bit(king)) == 0 &&
              (walkedAttacks(slider, enemy, position.allPieces & ~bit(own)) & bit(king)) != 0) {
            expected |= bit(own);
          }
        }
      }
      ASSERT_EQ(expected, pinnedPieces(position, colour)) << "colour " << colour;
    }
  }
}

TEST(Attacks, CastlingTargetsNeedTheRightAndAnEmptyPath) {
  for (const std::string& fen : perftSuiteFens()) {
    auto context = contextFromFen(fen);
    const Position& position = context->position;
    SCOPED_TRACE(fen);
    const auto empty = [&](std::initializer_list<Square> squares) {
      for (Square square : squares) {
        if (position.board[square] != NO_PIECE) return false;
      }
      return true;
    };
    const std::uint8_t rights = position.castlingRights;
    Bitboard white = 0, black = 0;
    // Attacks on the king's path play no part in the expected targets.
    if ((rights & CASTLE_WHITE_KINGSIDE) && empty({F1, G1})) white |= bit(G1);
    // b1 must be empty for the rook to pass, although the king does not cross it.
    if ((rights & CASTLE_WHITE_QUEENSIDE) && empty({B1, C1, D1})) white |= bit(C1);
    if ((rights & CASTLE_BLACK_KINGSIDE) && empty({F8, G8})) black |= bit(G8);
    if ((rights & CASTLE_BLACK_QUEENSIDE) && empty({B8, C8, D8})) black |= bit(C8);
    EXPECT_EQ(white, castlingTargetsOf(position, WHITE));
    EXPECT_EQ(black, castlingTargetsOf(position, BLACK));
  }
}

}  // namespace
