#include "movegen/static_exchange.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/move_text.h"
#include "board/position.h"
#include "movegen/move_picker.h"
#include "sample_positions.h"
#include "test_support.h"

namespace {

// The reference exchange, as the engine's threshold form must decide it: the full
// recursive exchange, and a form of it that leaves the position as it is.

// Both colours' attackers of a square with the position's occupancy.
void computeAttackers(const Position& position, Square square, Bitboard attackers[2]) {
  for (int colour = WHITE; colour <= BLACK; ++colour) {
    attackers[colour] = attackersOf(position, square, position.allPieces, colour);
  }
}

// Sliders of both colours that now see the target square through the occupancy.
void addXrays(const Position& position, Square target, Bitboard attackers[2], bool diagonal) {
  const Bitboard* pieces = position.piecesOfType;
  const Bitboard lines = diagonal ? bishopAttacks(target, position.allPieces) : rookAttacks(target, position.allPieces);
  for (int colour = WHITE; colour <= BLACK; ++colour) {
    const Bitboard sliders = pieces[QUEEN | colour] | pieces[(diagonal ? BISHOP : ROOK) | colour];
    attackers[colour] |= lines & sliders & position.allPieces;
  }
}

constexpr Piece RECAPTURE_ORDER[6] = {PAWN, KNIGHT, BISHOP, ROOK, QUEEN, KING};

// The exchange value of the move for the side making it, never below the floor.
// attackers holds both colours' attackers of the target square, the mover included.
// Changes the target square of the board, allPieces and enPassantSquare, and the
// attacker pair: the caller saves and restores those three position fields.
int staticExchange(Position& position, Move move, Bitboard attackers[2], int floor) {
  const Square from = moveFrom(move);
  const Square to = moveTo(move);
  const Piece mover = position.board[from];
  const Piece victim = position.board[to];
  const int side = colourOf(mover);

  int result = positionTables.pieceValue[victim];
  if (kindOf(victim) == KING) return result;

  position.board[to] = mover;
  position.allPieces &= ~bitboards.squareBit[from];
  attackers[side] &= ~bitboards.squareBit[from];

  const bool diagonal = bitboards.fileDistance[from][to] == bitboards.rankDistance[from][to];
  addXrays(position, to, attackers, diagonal);

  if (to == position.enPassantSquare && kindOf(mover) == PAWN) {
    const Square captured = squareAt(fileOf(to), rankOf(from));
    position.allPieces &= ~bitboards.squareBit[captured];
    addXrays(position, to, attackers, true);
    addXrays(position, to, attackers, false);
    result += positionTables.pieceValue[PAWN];
  }

  const Piece promotion = movePromotion(move);
  if (promotion != 0) {
    position.board[to] = promotion | side;
    result += positionTables.pieceValue[promotion] - positionTables.pieceValue[PAWN];
  }

  const int opponent = 1 - side;
  if (attackers[opponent] == 0) return result;
  position.enPassantSquare = NO_SQUARE;

  for (Piece kind : RECAPTURE_ORDER) {
    Bitboard candidates = attackers[opponent] & position.piecesOfType[kind | opponent];
    if (candidates == 0) continue;
    const Square recapturer = popHighestSquare(candidates);
    const bool promotes = kind == PAWN && (rankOf(to) == 7 || rankOf(to) == 0);
    const Move recapture = makeMoveWord(recapturer, to, promotes ? QUEEN : 0);
    const int reply = staticExchange(position, recapture, attackers, 0);
    return result - reply > floor ? result - reply : floor;
  }
  return result;  // not reached: a non-empty attacker set always holds one of the kinds
}

// The value of staticExchange with floor -30000 and the attackers of the position,
// the mover included, the position left as it is; another way: the captures played
// out on a local occupancy, each side's attackers found anew from it before every
// recapture, and the choice to stop taken from the last capture back to the first
// with the same floors (-30000 for the move itself, 0 for every recapture).
int staticExchangeOfMove(const Position& position, Move move) {
  const Square from = moveFrom(move), to = moveTo(move);
  const Piece victim = position.board[to];
  if (kindOf(victim) == KING) return positionTables.pieceValue[victim];
  const int side = colourOf(position.board[from]);
  const bool lastRank = rankOf(to) == 7 || rankOf(to) == 0;

  // gains[d]: what the d-th capture on the square takes (the move itself is the 0th).
  int gains[40];
  gains[0] = positionTables.pieceValue[victim];
  Piece onTarget = position.board[from];
  Bitboard occupancy = position.allPieces & ~bitboards.squareBit[from];
  if (to == position.enPassantSquare && kindOf(onTarget) == PAWN) {
    occupancy &= ~bitboards.squareBit[squareAt(fileOf(to), rankOf(from))];
    gains[0] += positionTables.pieceValue[PAWN];
  }
  if (movePromotion(move) != 0) {
    onTarget = movePromotion(move) | side;
    gains[0] += positionTables.pieceValue[onTarget] - positionTables.pieceValue[PAWN];
  }

  int depth = 0;
  for (int colour = 1 - side;; colour = 1 - colour) {
    const Bitboard attackers = attackersOf(position, to, occupancy, colour) & occupancy;
    if (attackers == 0) break;
    Piece kind = KING;
    Bitboard candidates = 0;
    for (Piece recapturer : RECAPTURE_ORDER) {
      candidates = attackers & position.piecesOfType[recapturer | colour];
      kind = recapturer;
      if (candidates != 0) break;
    }
    depth += 1;
    gains[depth] = positionTables.pieceValue[onTarget];
    if (kindOf(onTarget) == KING) break;
    occupancy &= ~bitboards.squareBit[popHighestSquare(candidates)];
    onTarget = kind | colour;
    if (kind == PAWN && lastRank) {
      onTarget = QUEEN | colour;
      gains[depth] += positionTables.pieceValue[QUEEN] - positionTables.pieceValue[PAWN];
    }
  }

  int value = gains[depth];
  while (--depth >= 0) {
    const int floor = depth == 0 ? -30000 : 0;
    value = gains[depth] - value > floor ? gains[depth] - value : floor;
  }
  return value;
}

struct ExchangeCase {
  const char* name;
  const char* fen;
  const char* move;
  int expected;
};

const ExchangeCase EXCHANGES[] = {
    {"king takes a defended pawn", "4k3/8/2p5/3p4/4K3/8/8/8 w - - 0 1", "e4d5", 100 - 30000},
    {"rook takes an undefended knight", "4k3/8/8/3n4/8/8/8/3RK3 w - - 0 1", "d1d5", 330},
    {"pawn takes an undefended queen", "4k3/8/8/3q4/4P3/8/8/4K3 w - - 0 1", "e4d5", 975},
    {"queen takes a pawn defended by a pawn", "4k3/8/2p5/3p4/8/8/8/3QK3 w - - 0 1", "d1d5", 100 - 975},
    {"rook takes a pawn defended by a rook", "3rk3/8/8/3p4/8/8/8/3RK3 w - - 0 1", "d1d5", 100 - 490},
    // The rook behind joins through the x-ray step, so the defender cannot recapture.
    {"doubled rooks", "3rk3/8/8/3p4/8/8/3R4/3RK3 w - - 0 1", "d2d5", 100},
    // A queen behind a bishop on the diagonal.
    {"bishop with the queen behind", "4k3/8/5p2/4n3/8/8/1B6/Q3K3 w - - 0 1", "b2e5", 330 - 330 + 100},
    // Black's second defender stands behind the first on the file.
    {"x-ray of the defender", "3rk3/3r4/8/3p4/8/8/3R4/3RK3 w - - 0 1", "d2d5", 100 - 490},
    // The knight recaptures before the bishop; the bishop leaving g7 would uncover the
    // white bishop on h8 at once and the exchange would end at -60 instead.
    {"knight before bishop", "k6B/3n2b1/8/4p3/8/8/4R3/4R2K w - - 0 1", "e2e5", -220},
    {"en passant counts the taken pawn", "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", 100},
    {"defended en passant", "4k3/2p5/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", 0},
    {"black en passant", "4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1", "d4e3", 100},
    {"promotion on an empty square", "4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8q", 975 - 100},
    {"promotion the rook wins back", "1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8q", 975 - 100 - 975},
    {"capturing promotion", "1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7b8q", 490 + 875},
    {"under-promotion", "4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8n", 330 - 100},
    {"black capturing promotion", "4k3/8/8/8/8/8/p7/1N2K3 b - - 0 1", "a2b1q", 330 + 875},
    // The black pawn's recapture on the first rank is a queen promotion.
    {"recapture by promotion", "1R2k3/8/8/8/8/8/p7/1n5K w - - 0 1", "b8b1", 330 - (490 + 875)},
    // The knight's recapture is answered by a capturing promotion.
    {"promotion behind the queen", "4k3/P2n4/8/8/8/8/8/1Q2K3 w - - 0 1", "b1b8", 0},
    {"quiet move onto a guarded square", "4k3/8/8/8/2p5/8/3N4/4K3 w - - 0 1", "d2b3", -330},
    {"quiet move onto a safe square", "4k3/8/8/8/8/8/3N4/4K3 w - - 0 1", "d2f3", 0},
    {"capture of the king", "k7/8/8/8/8/8/8/R3K3 w - - 0 1", "a1a8", 30000},
};

TEST(StaticExchange, ValuesOfTheExchangeCases) {
  for (const ExchangeCase& c : EXCHANGES) {
    auto context = contextFromFen(c.fen);
    EXPECT_EQ(c.expected, staticExchangeOfMove(context->position, parseCoordinateMove(c.move))) << c.name;
  }
}

TEST(StaticExchange, TheConvenienceFormLeavesThePositionUntouched) {
  for (const ExchangeCase& c : EXCHANGES) {
    auto context = contextFromFen(c.fen);
    const Position before = context->position;
    staticExchangeOfMove(context->position, parseCoordinateMove(c.move));
    EXPECT_EQ(0, std::memcmp(&before, &context->position, sizeof before)) << c.name;
  }
}

TEST(StaticExchange, ChangesOnlyTheThreeDocumentedFields) {
  auto context = contextFromFen("4k3/2p5/8/3pP3/8/8/8/4K3 w - d6 0 1");
  Position& position = context->position;
  const Position before = position;
  const Move move = parseCoordinateMove("e5d6");
  Bitboard attackers[2];
  computeAttackers(position, moveTo(move), attackers);
  EXPECT_EQ(0, staticExchange(position, move, attackers, -30000));

  Position restored = position;
  restored.board[moveTo(move)] = before.board[moveTo(move)];
  restored.allPieces = before.allPieces;
  restored.enPassantSquare = before.enPassantSquare;
  EXPECT_EQ(0, std::memcmp(&before, &restored, sizeof before));
}

TEST(StaticExchange, FloorBoundsTheResult) {
  // With floor 0, as in the recursive calls, the losing capture is declined.
  auto context = contextFromFen("4k3/8/2p5/3p4/8/8/8/3QK3 w - - 0 1");
  Position& position = context->position;
  const Move move = parseCoordinateMove("d1d5");
  Bitboard attackers[2];
  computeAttackers(position, moveTo(move), attackers);
  const Position before = position;
  EXPECT_EQ(0, staticExchange(position, move, attackers, 0));
  position = before;
  computeAttackers(position, moveTo(move), attackers);
  EXPECT_EQ(-875, staticExchange(position, move, attackers, -30000));
}

TEST(StaticExchange, AttackersOfBothColours) {
  // d5: the white pawn, knight and queen (up the open file); the black pawn and the
  // rook, while the bishop on a8 stands behind the black pawn.
  auto context = contextFromFen("b2rk3/8/2p5/8/4PN2/8/8/3QK3 w - - 0 1");
  Bitboard attackers[2];
  computeAttackers(context->position, D5, attackers);
  const auto squares = [](std::initializer_list<Square> list) {
    Bitboard set = 0;
    for (Square square : list) set |= Bitboard{1} << square;
    return set;
  };
  EXPECT_EQ(squares({E4, F4, D1}), attackers[WHITE]);
  EXPECT_EQ(squares({C6, D8}), attackers[BLACK]);
}

// The convenience form finds each side's attackers anew before every recapture
// instead of adding the x-rays; its value must be the full exchange's for every legal
// move of a few hundred varied positions.
TEST(StaticExchange, TheConvenienceFormGivesTheFullExchangeOnEveryMove) {
  initializeEngineForTests();
  std::vector<std::string> fens = sample_positions::builtInFens();
  for (const std::string& fen : sample_positions::readEpdFens(VORANTIS_TEST_DATA_DIR "/perftsuite.epd")) {
    fens.push_back(fen);
  }
  auto context = std::make_unique<SearchContext>();
  int moves = 0;
  for (const Position& start : sample_positions::randomWalks(fens, 2, 40, 4, 20261223)) {
    context->position = start;
    context->ply = 0;
    context->historyValue = nullptr;
    MoveList list;
    getLegalMoves(*context, list);
    for (int i = 0; i < list.numberOfMoves; ++i) {
      const Move move = moveBits(list.moves[i]);
      Position full = start;
      Bitboard attackers[2];
      computeAttackers(full, moveTo(move), attackers);
      attackers[colourOf(full.board[moveFrom(move)])] |= Bitboard{1} << moveFrom(move);
      const int expected = staticExchange(full, move, attackers, -30000);
      Position position = start;
      char fen[128];
      writeFen(start, fen);
      ASSERT_EQ(expected, staticExchangeOfMove(position, move)) << fen << " move " << moveFrom(move) << "-" << moveTo(move);
      moves += 1;
    }
  }
  EXPECT_GT(moves, 10000);
}

// The threshold form stops early; it must agree with the full value on every move of
// either colour, legal or not (the passed-pawn terms ask about the side not to move),
// in thousands of recorded and random positions, for every promotion piece: at the
// engine's threshold 0 (the value's sign), and at thresholds about it and at the
// pieces' values, where its quick answers change.
TEST(StaticExchange, TheThresholdFormAgreesWithTheFullExchange) {
  initializeEngineForTests();
  std::vector<std::string> fens = sample_positions::builtInFens();
  for (const ExchangeCase& c : EXCHANGES) fens.push_back(c.fen);
  for (const char* file : {"/perftsuite.epd", "/evaluation_scores.txt"}) {
    for (const std::string& fen : sample_positions::readEpdFens(std::string(VORANTIS_TEST_DATA_DIR) + file)) {
      fens.push_back(fen);
    }
  }
  std::vector<Position> positions = sample_positions::randomWalks(sample_positions::builtInFens(), 4, 60, 3, 20260107);
  auto context = std::make_unique<SearchContext>();
  for (const std::string& fen : fens) {
    setUpFromFen(*context, fen.c_str());
    positions.push_back(context->position);
  }
  int moves = 0;
  int losing = 0;
  for (Position& position : positions) {
    for (Square from = 0; from < 64; ++from) {
      const Piece mover = position.board[from];
      if (mover == NO_PIECE) continue;
      const bool pawn = kindOf(mover) == PAWN;
      for (Square to = 0; to < 64; ++to) {
        if (to == from || (position.board[to] != NO_PIECE && colourOf(position.board[to]) == colourOf(mover))) continue;
        const bool promotes = pawn && (rankOf(to) == 7 || rankOf(to) == 0);
        for (Piece promotion : {0, QUEEN, ROOK, BISHOP, KNIGHT}) {
          if ((promotion != 0) != promotes) continue;
          const Move move = makeMoveWord(from, to, promotion);
          const int value = staticExchangeOfMove(position, move);
          const bool notLosing = value >= 0;
          for (int threshold : {0, -490, -100, -1, 1, 100, 230, 330, 975}) {
            if ((value >= threshold) != staticExchangeAtLeast(position, move, threshold)) {
              char fen[128];
              writeFen(position, fen);
              FAIL() << fen << " move " << from << "-" << to << " promotion " << promotion << " threshold "
                     << threshold;
            }
          }
          moves += 1;
          losing += notLosing ? 0 : 1;
        }
      }
    }
  }
  EXPECT_GT(moves, 1000000);
  EXPECT_GT(losing, moves / 10);
}

}  // namespace
