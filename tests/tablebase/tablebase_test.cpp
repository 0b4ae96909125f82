/*
 * Checks endgame table probes against known mate distances, an independent retrograde count and
 * colour-swapped mirror positions, then covers the probe arguments, failed start-up, cache sizes
 * and threads. A FEN or a piece list becomes a completed Position, which goes to probeTablebase or
 * buildProbeArguments. The outcome also depends on process-wide state: tablebasesAvailable,
 * tablebaseCache, tablebaseLock and the output mode. The fixture sets the mode before a test and
 * drops the tables after it, so a test that wants scores has to load them first.
 */
#include "tablebase/tablebase.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "base/output.h"
#include "board/bitboard.h"
#include "board/fen.h"
#include "board/position.h"
#include "tablebase/tablebase_kit.h"
#include "test_support.h"

namespace {

const std::string GAVIOTA_DIRECTORY = "/usr/share/gaviotatb";
const std::string CP4_DIRECTORY = GAVIOTA_DIRECTORY + "/gtb4";

// Starts the engine itself, so a test need not do so first. The FEN check is an EXPECT because
// fatal gtest assertions need a function that returns void; after a bad FEN the failure is
// recorded and the position is still completed and returned.
Position positionFromFen(const char* fen) {
  initializeEngineForTests();
  Position position{};
  EXPECT_EQ(readFen(fen, position), 0) << fen;
  completePosition(position);
  return position;
}

// Avoids FEN parsing in the loops over whole endgames. The engine must already be started, and the
// squares must be distinct, since a later pair overwrites an earlier one on the same square.
// completePosition comes last, once the board and the state fields are set.
Position positionFromPieces(std::initializer_list<std::pair<Piece, Square>> pieces, int sideToMove) {
  Position position{};
  for (const auto& [piece, square] : pieces) position.board[square] = piece;
  position.activeColour = sideToMove;
  position.castlingRights = 0;
  position.enPassantSquare = NO_SQUARE;
  position.moveNumber = 1;
  completePosition(position);
  return position;
}

class TablebaseTest : public ::testing::Test {
 protected:
  // Protocol mode sends tablebase messages to vorantis.log and keeps standard output empty, which
  // the tests of those messages rely on.
  void SetUp() override {
    initializeEngineForTests();
    setProtocolMode(true);
  }
  // Open table files and the availability flag outlive a test, so both are dropped here. Otherwise
  // a later test could get scores without having loaded anything.
  void TearDown() override {
    kitCloseFiles();
    tablebasesAvailable = false;
  }
  // A fatal assertion leaves only this function: if the tables are not installed, the failure is
  // recorded here and the calling test still goes on to its own checks.
  static void loadShippedTables() {
    ASSERT_EQ(initialiseTablebases(CP4_DIRECTORY.c_str()), 0);
    ASSERT_TRUE(tablebasesAvailable);
  }
};

// The expected score is seen from the side to move: 30000 minus the plies to mate when it wins,
// the plies minus 30000 when it loses, 0 for a draw. Mate in 12 takes 23 plies and gives 29977;
// mated in 13 takes 26 plies and gives -29974.
struct ScoreCase {
  const char* fen;
  int expected;
};

// Mate distances agree with a peer engine's mate search; the first three and the
// mate in 2 can be checked by hand.
const ScoreCase SCORE_CASES[] = {
    {"7k/8/6K1/8/8/8/8/R7 w - - 0 1", 29999},     // Ra8#
    {"7k/8/6K1/8/8/8/8/R7 b - - 0 1", -29998},    // Kg8 Ra8#
    {"R6k/8/6K1/8/8/8/8/8 b - - 0 1", -30000},    // mated
    {"7k/8/5K2/8/8/8/8/R7 w - - 0 1", 29997},     // Kg6 Kg8 Ra8#
    {"4k3/8/8/8/3R4/8/8/4K3 w - - 0 1", 29977},   // mate in 12
    {"4k3/8/8/8/3R4/8/8/4K3 b - - 0 1", -29974},  // mated in 13
    {"4k3/8/8/8/3Q4/8/8/4K3 w - - 0 1", 29987},   // mate in 7
    {"4k3/8/8/8/3Q4/8/8/4K3 b - - 0 1", -29984},  // mated in 8
    {"4k3/8/4K3/4P3/8/8/8/8 w - - 0 1", 29979},   // mate in 11
    {"4k3/8/4K3/4P3/8/8/8/8 b - - 0 1", -29976},  // mated in 12
    {"8/4k3/8/4K3/4P3/8/8/8 w - - 0 1", 0},       // Black keeps the opposition
    {"8/4k3/8/4K3/4P3/8/8/8 b - - 0 1", -29972},  // and loses it: mated in 14
    {"8/8/8/8/8/4k3/4P3/4K3 w - - 0 1", 0},
    {"4k3/8/8/8/3N4/8/8/4K3 w - - 0 1", 0},
    {"4k3/8/8/8/3B4/8/8/4K3 b - - 0 1", 0},
    // The same material with the colours exchanged and the board mirrored.
    {"r7/8/8/8/8/6k1/8/7K b - - 0 1", 29999},
    {"r7/8/8/8/8/6k1/8/7K w - - 0 1", -29998},
    {"4k3/8/8/3r4/8/8/8/4K3 b - - 0 1", 29977},
    {"4k3/8/8/3r4/8/8/8/4K3 w - - 0 1", -29974},
    {"8/8/8/8/4p3/4k3/8/4K3 b - - 0 1", 29979},
    {"8/8/8/8/4p3/4k3/8/4K3 w - - 0 1", -29976},
    {"8/8/8/4p3/4k3/8/4K3/8 b - - 0 1", 0},
    {"8/8/8/4p3/4k3/8/4K3/8 w - - 0 1", -29972},
};

TEST_F(TablebaseTest, ScoresKnownPositionsForTheSideToMove) {
  loadShippedTables();
  for (const ScoreCase& c : SCORE_CASES) {
    EXPECT_EQ(probeTablebase(positionFromFen(c.fen)), c.expected) << c.fen;
  }
}

TEST_F(TablebaseTest, MaterialWithoutATableHasNoResult) {
  loadShippedTables();
  for (const char* fen : {"4k3/8/8/8/3Q4/8/3r4/4K3 w - - 0 1",  // KQKR: no 4-men file
                          "4k3/8/8/8/8/8/8/4K3 w - - 0 1",       // two bare kings
                          START_FEN}) {
    EXPECT_EQ(probeTablebase(positionFromFen(fen)), TB_NO_RESULT) << fen;
  }
  // A probe that ends without a result must hand back the lock just as a successful one does.
  EXPECT_EQ(tablebaseLock.load(), 0);
}

// A retrograde count of king and rook against king that shares nothing with
// the kit: plies to mate per position, both sides to move.
class RookEndgameCount {
 public:
  // Both markers are negative, so any entry of 0 or more is a number of plies. During the count
  // DRAW also means "not solved yet"; what still holds it at the end is a real draw.
  static constexpr std::int8_t ILLEGAL = -2;
  static constexpr std::int8_t DRAW = -1;

  // Marks the illegal positions and the mates (0 plies) first, then works backwards from the
  // mates. A side to move with no move but not in check is stalemated and keeps DRAW.
  RookEndgameCount() : plies_(2 * 64 * 64 * 64, DRAW) {
    for (int side = 0; side < 2; ++side) {
      for (Square whiteKing = 0; whiteKing < 64; ++whiteKing) {
        for (Square rook = 0; rook < 64; ++rook) {
          for (Square blackKing = 0; blackKing < 64; ++blackKing) {
            if (!legal(side, whiteKing, rook, blackKing)) {
              at(side, whiteKing, rook, blackKing) = ILLEGAL;
            } else if (side == BLACK && blackInCheck(whiteKing, rook, blackKing) &&
                       !blackHasMove(whiteKing, rook, blackKing)) {
              at(side, whiteKing, rook, blackKing) = 0;
            }
          }
        }
      }
    }
    // White's wins have odd distances and Black's losses even ones, so the passes alternate: wins
    // in 1, losses in 2, wins in 3 and so on. A White pass that finds nothing ends the count,
    // because Black's next pass would have no new win to build on.
    for (int ply = 1;; ply += 2) {
      if (!solveWhite(ply)) break;
      solveBlack(ply + 1);
    }
  }

  // Plies to mate, DRAW or ILLEGAL.
  int plies(int side, Square whiteKing, Square rook, Square blackKing) const {
    return plies_[index(side, whiteKing, rook, blackKing)];
  }

 private:
  // Treats the position as a number with the side as its highest digit and three base-64 digits
  // below it. Side 1 with both white pieces on square 0 and the black king on 5 gives 262144 + 5 =
  // 262149.
  static std::size_t index(int side, Square whiteKing, Square rook, Square blackKing) {
    return ((static_cast<std::size_t>(side) * 64 + whiteKing) * 64 + rook) * 64 + blackKing;
  }
  std::int8_t& at(int side, Square whiteKing, Square rook, Square blackKing) {
    return plies_[index(side, whiteKing, rook, blackKing)];
  }
  static Bitboard bit(Square square) { return Bitboard{1} << square; }
  // Only the white king can shield the black one, so it is the sole blocker in the occupancy.
  static bool blackInCheck(Square whiteKing, Square rook, Square blackKing) {
    return (rookAttacks(rook, bit(whiteKing)) & bit(blackKing)) != 0;
  }
  // Pieces may not share a square and the kings may not touch. With White to move, Black may not
  // stand in check, since he would have left his king en prise on the move before.
  static bool legal(int side, Square whiteKing, Square rook, Square blackKing) {
    if (whiteKing == rook || whiteKing == blackKing || rook == blackKing) return false;
    if (bitboards.squareDistance[whiteKing][blackKing] <= 1) return false;
    return side == BLACK || !blackInCheck(whiteKing, rook, blackKing);
  }
  // Black's king moves: to a square the rook does not see past the white king,
  // or onto an undefended rook (a draw).
  template <typename Visit>
  static void blackMoves(Square whiteKing, Square rook, Square blackKing, Visit visit) {
    Bitboard targets = bitboards.pieceAttacks[KING][blackKing];
    while (targets != 0) {
      const Square to = popHighestSquare(targets);
      // This comes before the capture test: a rook next to its king is defended, and the white
      // king is its only possible defender, so such a capture is dropped here.
      if (bitboards.squareDistance[to][whiteKing] <= 1) continue;
      if (to == rook) {
        visit(to, true);
      } else if ((rookAttacks(rook, bit(whiteKing)) & bit(to)) == 0) {
        // The black king is left out of the occupancy, so it cannot hide behind its own old
        // square. With the rook on a8 and the king on e8, f8 still counts as attacked unless the
        // white king stands between.
        visit(to, false);
      }
    }
  }
  static bool blackHasMove(Square whiteKing, Square rook, Square blackKing) {
    bool any = false;
    blackMoves(whiteKing, rook, blackKing, [&](Square, bool) { any = true; });
    return any;
  }

  // Gives the distance ply to each open White position from which one move reaches a Black loss in
  // ply - 1. As ply rises from pass to pass, the first value written is the shortest win. The
  // result tells whether anything was written.
  bool solveWhite(int ply) {
    bool changed = false;
    for (Square whiteKing = 0; whiteKing < 64; ++whiteKing) {
      for (Square rook = 0; rook < 64; ++rook) {
        for (Square blackKing = 0; blackKing < 64; ++blackKing) {
          // Writing in place is fine within a pass: White entries are derived from Black entries
          // alone, so the order of the squares does not matter.
          std::int8_t& entry = at(WHITE, whiteKing, rook, blackKing);
          if (entry != DRAW) continue;
          // An exact match is enough, since a shorter route would have settled this entry in an
          // earlier pass. ILLEGAL and DRAW never match, because ply - 1 is at least 0.
          const auto reaches = [&](Square king, Square rookSquare) {
            return plies(BLACK, king, rookSquare, blackKing) == ply - 1;
          };
          bool found = false;
          Bitboard kingTargets = bitboards.pieceAttacks[KING][whiteKing];
          while (kingTargets != 0 && !found) {
            const Square to = popHighestSquare(kingTargets);
            if (to != rook && bitboards.squareDistance[to][blackKing] > 1) found = reaches(to, rook);
          }
          // The kings stop the rook's lines and are then removed from its targets, so the rook
          // never lands on either.
          Bitboard rookTargets = rookAttacks(rook, bit(whiteKing) | bit(blackKing)) & ~bit(whiteKing) & ~bit(blackKing);
          while (rookTargets != 0 && !found) found = reaches(whiteKing, popHighestSquare(rookTargets));
          if (found) {
            entry = static_cast<std::int8_t>(ply);
            changed = true;
          }
        }
      }
    }
    return changed;
  }

  // Settles the open Black positions whose every move runs into a known White win. The slowest
  // defence decides the distance: with replies that lose to wins in 1 and in 3, the pass for ply 2
  // still sees the second as DRAW, and the pass for ply 4 records the loss.
  void solveBlack(int ply) {
    for (Square whiteKing = 0; whiteKing < 64; ++whiteKing) {
      for (Square rook = 0; rook < 64; ++rook) {
        for (Square blackKing = 0; blackKing < 64; ++blackKing) {
          std::int8_t& entry = at(BLACK, whiteKing, rook, blackKing);
          if (entry != DRAW) continue;
          bool anyMove = false;
          bool allLost = true;
          blackMoves(whiteKing, rook, blackKing, [&](Square to, bool capture) {
            anyMove = true;
            // Taking the rook saves the draw, and a negative White entry is a position not known
            // to be won, so either one keeps Black from being lost.
            if (capture || plies(WHITE, whiteKing, rook, to) < 0) allLost = false;
          });
          // Without anyMove a stalemate would count as lost, because allLost stays true when there
          // is no move to disprove it.
          if (anyMove && allLost) entry = static_cast<std::int8_t>(ply);
        }
      }
    }
  }

  std::vector<std::int8_t> plies_;
};

// Compares each legal position twice, as counted and with colours exchanged, so that both the
// stored side and the mirrored side of the tables are covered.
TEST_F(TablebaseTest, RookEndgameAgreesWithAnOwnRetrogradeCountForBothColours) {
  initializeEngineForTests();
  // The count takes its king and rook attacks from the engine's start-up tables, so the engine
  // must be running before this object is built.
  const RookEndgameCount count;
  loadShippedTables();
  int longestWin = 0;
  int longestLoss = 0;
  int compared = 0;
  int mismatches = 0;
  for (int side = 0; side < 2; ++side) {
    for (Square whiteKing = 0; whiteKing < 64; ++whiteKing) {
      for (Square rook = 0; rook < 64; ++rook) {
        for (Square blackKing = 0; blackKing < 64; ++blackKing) {
          const int plies = count.plies(side, whiteKing, rook, blackKing);
          if (plies == RookEndgameCount::ILLEGAL) continue;
          int& longest = side == WHITE ? longestWin : longestLoss;
          if (plies > longest) longest = plies;
          // Mate in n moves: 30001 - 2n = 30000 - plies; mated in n: 2n - 30000 = plies - 30000.
          const int expected = plies == RookEndgameCount::DRAW ? 0 : side == WHITE ? 30000 - plies : plies - 30000;
          const Position stored =
              positionFromPieces({{WHITE_KING, whiteKing}, {WHITE_ROOK, rook}, {BLACK_KING, blackKing}}, side);
          // XOR with 56 flips the rank and keeps the file: e2 is 12, and 12 ^ 56 = 52 is e7. With
          // the colours and the side to move swapped as well, the score for the mover must stay
          // the same.
          const Position exchanged = positionFromPieces(
              {{BLACK_KING, whiteKing ^ 56}, {BLACK_ROOK, rook ^ 56}, {WHITE_KING, blackKing ^ 56}}, side ^ 1);
          const int scores[2] = {probeTablebase(stored), probeTablebase(exchanged)};
          for (const int score : scores) {
            ++compared;
            // The increment runs for every mismatch, but only the first five are printed, so a
            // broken table does not flood the output while the total below stays right.
            if (score != expected && ++mismatches <= 5) {
              ADD_FAILURE() << "side " << side << " kings " << whiteKing << "," << blackKing << " rook " << rook
                            << ": probe " << score << ", count " << expected;
            }
          }
        }
      }
    }
  }
  EXPECT_EQ(mismatches, 0) << "of " << compared;
  // Mate in 16 is 2 * 16 - 1 = 31 plies for White; with Black to move first the longest loss is
  // one ply more.
  EXPECT_EQ(longestWin, 31);  // the longest rook mate takes 16 moves
  EXPECT_EQ(longestLoss, 32);
  // Two probes per legal position; the lower bound catches loops that skip most of the board and
  // would pass with nothing compared.
  EXPECT_GT(compared, 790000);
}

// Tests symmetry only; absolute pawn scores are checked in SCORE_CASES. Every third white king
// square is taken, 22 of 64, to keep the number of probes down.
TEST_F(TablebaseTest, PawnEndgameGivesTheSameScoreWithColoursExchanged) {
  loadShippedTables();
  int compared = 0;
  for (int side = 0; side < 2; ++side) {
    for (Square whiteKing = 0; whiteKing < 64; whiteKing += 3) {
      for (Square pawn = A2; pawn <= H7; ++pawn) {
        for (Square blackKing = 0; blackKing < 64; ++blackKing) {
          if (whiteKing == pawn || whiteKing == blackKing || pawn == blackKing) continue;
          if (bitboards.squareDistance[whiteKing][blackKing] <= 1) continue;
          const Position stored =
              positionFromPieces({{WHITE_KING, whiteKing}, {WHITE_PAWN, pawn}, {BLACK_KING, blackKing}}, side);
          const Position exchanged = positionFromPieces(
              {{BLACK_KING, whiteKing ^ 56}, {BLACK_PAWN, pawn ^ 56}, {WHITE_KING, blackKing ^ 56}}, side ^ 1);
          const int score = probeTablebase(stored);
          if (score == TB_NO_RESULT) continue;  // Black in check with White to move
          ++compared;
          ASSERT_EQ(probeTablebase(exchanged), score) << "side " << side << " " << whiteKing << " " << pawn
                                                      << " " << blackKing;
        }
      }
    }
  }
  // Guards against a run in which nearly every probe gives no result and the comparison is
  // skipped.
  EXPECT_GT(compared, 50000);
}

TEST_F(TablebaseTest, ProbeArgumentsCountPiecesAndListSquaresLowestFirst) {
  TablebaseProbeArguments arguments;
  buildProbeArguments(positionFromFen("1k2q3/8/8/8/8/1n6/PPPP3P/R3K2R w - - 0 1"), arguments);
  // Five counts for White, then five for Black, in the order pawn, knight, bishop, rook, queen.
  // White's five pawns and two rooks give 5, 0, 0, 2, 0. Kings are not counted.
  const int counters[10] = {5, 0, 0, 2, 0, 0, 1, 0, 0, 1};
  EXPECT_EQ(std::memcmp(arguments.counters, counters, sizeof counters), 0);
  // Three slots per kind in the same order, with the king in slot 15. The pawns on d2 and h2 find
  // no slot but still count above. Unused slots hold 0, which is also the number of A1, so only
  // the counters tell a filled slot from an empty one.
  const int white[16] = {A2, B2, C2, 0, 0, 0, 0, 0, 0, A1, H1, 0, 0, 0, 0, E1};  // three pawn slots only
  const int black[16] = {0, 0, 0, B3, 0, 0, 0, 0, 0, 0, 0, 0, E8, 0, 0, B8};
  for (int slot = 0; slot < 16; ++slot) {
    EXPECT_EQ(arguments.whiteSquares[slot], white[slot]) << "white slot " << slot;
    EXPECT_EQ(arguments.blackSquares[slot], black[slot]) << "black slot " << slot;
  }
  EXPECT_EQ(arguments.enPassantSquare, KIT_NO_EN_PASSANT);
}

TEST_F(TablebaseTest, AnEnPassantSquareCountsOnlyWhenAPawnCanCaptureThere) {
  struct Case {
    const char* fen;
    int expected;
  };
  // The square named in the FEN is kept only if a pawn of the side to move stands beside the pawn
  // that just advanced. The last case has such a pawn but names no square, so the pawns alone must
  // not create one.
  const Case cases[] = {
      {"8/8/8/3pP3/8/8/k7/7K w - d6 0 1", D6},                 // exd6 possible
      {"8/8/8/2Pp4/8/8/k7/7K w - d6 0 1", D6},                 // cxd6 possible
      {"8/8/8/3p3P/8/8/k7/7K w - d6 0 1", KIT_NO_EN_PASSANT},  // no white pawn beside d5
      {"8/8/8/8/3pP3/8/k7/7K b - e3 0 1", E3},                 // dxe3 possible
      {"8/8/8/8/p3P3/8/k7/7K b - e3 0 1", KIT_NO_EN_PASSANT},
      {"8/8/8/3pP3/8/8/k7/7K w - - 0 1", KIT_NO_EN_PASSANT},
  };
  for (const Case& c : cases) {
    TablebaseProbeArguments arguments;
    buildProbeArguments(positionFromFen(c.fen), arguments);
    EXPECT_EQ(arguments.enPassantSquare, c.expected) << c.fen;
  }
}

// Needs the four-men file kpkp.gtb.cp4, which Debian does not ship; it is
// looked for beside the three-men tables and in VORANTIS_GAVIOTA_TABLES.
TEST_F(TablebaseTest, AnEnPassantCaptureChangesTheFourMenScore) {
  std::string directory;
  const char* extra = std::getenv("VORANTIS_GAVIOTA_TABLES");
  // An unset variable becomes an empty candidate and is skipped. The later candidate overwrites
  // the earlier, so the standard directory wins if both hold the file.
  for (const std::string& candidate : {extra != nullptr ? std::string(extra) : std::string(), CP4_DIRECTORY}) {
    // The error_code overload keeps an unreadable directory from throwing; it then counts as not
    // having the file.
    std::error_code error;
    if (!candidate.empty() && std::filesystem::exists(candidate + "/kpkp.gtb.cp4", error)) directory = candidate;
  }
  if (directory.empty()) GTEST_SKIP() << "kpkp.gtb.cp4 is not installed";
  ASSERT_EQ(initialiseTablebases(directory.c_str()), 0);
  // exd6 leaves White a lone passed pawn; without it the pawns race.
  const int withCapture = probeTablebase(positionFromFen("8/8/8/3pP3/8/8/k7/7K w - d6 0 1"));
  const int withoutCapture = probeTablebase(positionFromFen("8/8/8/3pP3/8/8/k7/7K w - - 0 1"));
  EXPECT_GT(withCapture, 29000);
  EXPECT_GT(withCapture, withoutCapture);
  // With no white pawn beside d5, naming d6 must leave the score as it is without the square.
  EXPECT_EQ(probeTablebase(positionFromFen("8/8/8/3p3P/8/8/k7/7K w - d6 0 1")),
            probeTablebase(positionFromFen("8/8/8/3p3P/8/8/k7/7K w - - 0 1")));
}

TEST_F(TablebaseTest, ADirectoryWithoutTablesIsReportedAndSwitchesProbingOff) {
  // Loading good tables first makes the flag true, so the test shows that the failed second start
  // really clears it.
  loadShippedTables();
  ScopedTempDirectory directory;
  testing::internal::CaptureStdout();
  EXPECT_EQ(initialiseTablebases(directory.path().c_str()), -1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_FALSE(tablebasesAvailable);
  EXPECT_EQ(readFile("vorantis.log"),
            "### Error while looking for tablebases in " + directory.path().string() + " ###\n");
  // The shipped tables score this position as mate in one, so no result shows that probing is off.
  EXPECT_EQ(probeTablebase(positionFromFen("7k/8/6K1/8/8/8/8/R7 w - - 0 1")), TB_NO_RESULT);
}

TEST_F(TablebaseTest, InitialisationGivesAFreshFourMegabyteCache) {
  ScopedTempDirectory directory;
  // A size other than the default is set beforehand, to show that loading replaces it with 4 MB
  // rather than keeping it.
  ASSERT_EQ(setTablebaseCacheSize(16), 0);
  EXPECT_EQ(tablebaseCache.size, std::size_t{16} << 20);
  loadShippedTables();
  EXPECT_NE(tablebaseCache.block, nullptr);
  EXPECT_EQ(tablebaseCache.size, std::size_t{4} << 20);
  EXPECT_EQ(setTablebaseCacheSize(1), 0);
  EXPECT_EQ(tablebaseCache.size, std::size_t{1} << 20);
  EXPECT_EQ(probeTablebase(positionFromFen("4k3/8/8/8/3R4/8/8/4K3 b - - 0 1")), -29974);
  // The scratch directory was entered before any of these calls, so an empty or absent log here
  // means none of them reported anything.
  EXPECT_EQ(readFile("vorantis.log"), "");
}

TEST_F(TablebaseTest, CacheSizesTheKitCannotTakeAreReportedAndProbingGoesOn) {
  loadShippedTables();
  struct Case {
    int megabytes;
    int result;
    const char* message;
  };
  // Result -2 means the kit refused the size, -1 that the memory could not be had. Negative sizes
  // are reported as 0 bytes. The byte count needs 64 bits: 2147483647 MB times 1048576 is
  // 2251799812636672.
  const Case cases[] = {
      {0, -2, "### Could not set tablebase cache size (0 bytes). ###\n"},
      {-5, -2, "### Could not set tablebase cache size (0 bytes). ###\n"},
      {INT_MIN, -2, "### Could not set tablebase cache size (0 bytes). ###\n"},
      // Larger than the address space: the block itself cannot be had.
      {INT_MAX, -1, "### Could not allocate tablebase cache (2251799812636672 bytes). ###\n"},
      // Terabytes: the address space could be reserved, the memory behind it not.
      {8000000, -1, "### Could not allocate tablebase cache (8388608000000 bytes). ###\n"},
  };
  for (const Case& c : cases) {
    // A new directory per case gives each one its own log, so the exact comparison sees a single
    // message.
    ScopedTempDirectory directory;
    SCOPED_TRACE(c.megabytes);
    testing::internal::CaptureStdout();
    EXPECT_EQ(setTablebaseCacheSize(c.megabytes), c.result);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(readFile("vorantis.log"), c.message);
    // After a refusal there is no cache at all, yet the tables stay usable and the probe below
    // must still be exact.
    EXPECT_EQ(tablebaseCache.block, nullptr);
    EXPECT_TRUE(tablebasesAvailable);
    EXPECT_EQ(probeTablebase(positionFromFen("4k3/8/8/8/3Q4/8/8/4K3 w - - 0 1")), 29987);
  }
  // A valid size afterwards brings the cache back.
  EXPECT_EQ(setTablebaseCacheSize(2), 0);
  EXPECT_NE(tablebaseCache.block, nullptr);
}

TEST_F(TablebaseTest, BatchModeShowsTheMessageOnTheConsoleOnly) {
  ScopedTempDirectory directory;
  setProtocolMode(false);
  testing::internal::CaptureStdout();
  EXPECT_EQ(initialiseTablebases("/nonexistent;/also-missing"), -1);
  const std::string console = testing::internal::GetCapturedStdout();
  // The mode is global, so it is put back as soon as the output is captured.
  setProtocolMode(true);
  EXPECT_EQ(console, "### Error while looking for tablebases in /nonexistent;/also-missing ###\n");
  EXPECT_EQ(readFile("vorantis.log"), "");
}

// Four threads make 12000 probes in all. The positions are built before the threads start and are
// only read by them.
TEST_F(TablebaseTest, ConcurrentProbesAreSerialisedAndStayExact) {
  loadShippedTables();
  const Position positions[3] = {positionFromFen("4k3/8/8/8/3R4/8/8/4K3 w - - 0 1"),
                                 positionFromFen("4k3/8/8/3r4/8/8/8/4K3 w - - 0 1"),
                                 positionFromFen("4k3/8/4K3/4P3/8/8/8/8 b - - 0 1")};
  const int expected[3] = {29977, -29974, -29976};
  std::vector<std::thread> threads;
  // One slot per thread, sized in advance, so the threads count their errors without sharing an
  // element; the gtest checks run after the joins.
  std::vector<int> wrong(4, 0);
  for (int t = 0; t < 4; ++t) {
    // t is captured by value because the loop goes on changing it while the thread runs.
    threads.emplace_back([&, t] {
      for (int i = 0; i < 3000; ++i) {
        // The offset makes threads ask for different positions at the same step, so a result
        // leaking from one probe into another would show as a wrong score.
        const int which = (i + t) % 3;
        if (probeTablebase(positions[which]) != expected[which]) ++wrong[t];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < 4; ++t) EXPECT_EQ(wrong[t], 0) << "thread " << t;
  EXPECT_EQ(tablebaseLock.load(), 0);
}

}  // namespace
