/*
 * Checks the functions that answer distance-to-mate questions from Gaviota tables. A probe runs in
 * three steps: piece counters select a table number, the square lists become an index into that
 * table, and table, side and index together give the distance. The registered directory list and
 * the cache are state shared by all these calls, so a list has to be registered before a table can
 * be found. The fixture closes the files after each test to keep one test's tables from reaching
 * the next.
 */
#include "tablebase/tablebase_kit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "board/types.h"
#include "test_support.h"

namespace {

// These tests have no skip: where the directory is absent, the assertions on kitInitialise fail.
const std::string GAVIOTA_DIRECTORY = "/usr/share/gaviotatb";
const std::string CP4_DIRECTORY = GAVIOTA_DIRECTORY + "/gtb4";

// Counters: white P N B R Q, black P N B R Q.
constexpr int KRK[10] = {0, 0, 0, 1, 0, 0, 0, 0, 0, 0};
// The same material as KRK with colours exchanged, which the lookup must report as the negated KRK
// number.
constexpr int KKR[10] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 0};
constexpr int KQK[10] = {0, 0, 0, 0, 1, 0, 0, 0, 0, 0};
constexpr int KNK[10] = {0, 1, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr int KPK[10] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr int KQKR[10] = {0, 0, 0, 0, 1, 0, 0, 0, 1, 0};
constexpr int KK[10] = {};

// One white piece of a kind (slot index into the square list) against a bare king.
struct SquareLists {
  // King squares go in slot 15. Slots left at 0 do no harm, since the index reads only the slots
  // of men the table has.
  int white[16] = {};
  int black[16] = {};
};

SquareLists oneWhitePiece(int slot, Square piece, Square whiteKing, Square blackKing) {
  SquareLists lists;
  lists.white[slot] = piece;
  lists.white[15] = whiteKing;
  lists.black[15] = blackKing;
  return lists;
}

// Each kind starts three slots after the one before, in counter order: the rook is counter 3, so 3
// * 3 = 9, and the queen is counter 4, so 12.
constexpr int PAWN_SLOT = 0, KNIGHT_SLOT = 3, ROOK_SLOT = 9, QUEEN_SLOT = 12;

// Returns -1 both for a missing table and for one found with colours exchanged (a negative
// number), because the lists built here are not mirrored. No distance expected in these tests is
// -1. The same side must go to the index and to the probe.
int probeOne(const int counters[10], int slot, Square piece, Square whiteKing, Square blackKing, int side) {
  const int table = kitFindTable(counters);
  if (table <= 0) return -1;
  const SquareLists lists = oneWhitePiece(slot, piece, whiteKing, blackKing);
  return kitProbe(table, side, kitIndex(table, side, lists.white, lists.black, KIT_NO_EN_PASSANT, false));
}

// A win in n moves is expected as 32767 - n, counting the mating move; a loss as -32766 + n,
// counting the loser's own moves before the mate. So mate in 1 is 32766, being already mated is
// -32766, and a draw is 0.
struct ProbeCase {
  const char* what;
  const int* counters;
  int slot;
  Square piece, whiteKing, blackKing;
  int side;
  int expected;
};

// Distances checked against a peer engine's mate search and, for the rook, an
// own retrograde count (tablebase_test.cpp).
const ProbeCase PROBE_CASES[] = {
    {"KRK Ra8 mates at once", KRK, ROOK_SLOT, A1, G6, H8, WHITE, 32767 - 1},
    {"KRK Black mated after Kg8 Ra8", KRK, ROOK_SLOT, A1, G6, H8, BLACK, -32766 + 1},
    {"KRK Black already mated", KRK, ROOK_SLOT, A8, G6, H8, BLACK, -32766},
    {"KRK mate in 2", KRK, ROOK_SLOT, A1, F6, H8, WHITE, 32767 - 2},
    {"KRK mate in 12", KRK, ROOK_SLOT, D4, E1, E8, WHITE, 32767 - 12},
    {"KRK mated in 13", KRK, ROOK_SLOT, D4, E1, E8, BLACK, -32766 + 13},
    {"KQK mate in 7", KQK, QUEEN_SLOT, D4, E1, E8, WHITE, 32767 - 7},
    {"KQK mated in 8", KQK, QUEEN_SLOT, D4, E1, E8, BLACK, -32766 + 8},
    {"KPK e5 Ke6 mate in 11", KPK, PAWN_SLOT, E5, E6, E8, WHITE, 32767 - 11},
    {"KPK e5 Ke6 mated in 12", KPK, PAWN_SLOT, E5, E6, E8, BLACK, -32766 + 12},
    {"KPK opposition held", KPK, PAWN_SLOT, E4, E5, E7, WHITE, 0},
    {"KNK", KNK, KNIGHT_SLOT, D4, E1, E8, WHITE, 0},
    {"KRK Black in check, White to move", KRK, ROOK_SLOT, A8, G6, H8, WHITE, KIT_NO_INFORMATION},
};

class TablebaseKitTest : public ::testing::Test {
 protected:
  void TearDown() override { kitCloseFiles(); }
};

TEST_F(TablebaseKitTest, EverySchemeOfTheShippedTablesGivesTheSameDistances) {
  for (int scheme = 1; scheme <= 4; ++scheme) {
    const std::string directory = GAVIOTA_DIRECTORY + "/gtb" + std::to_string(scheme);
    SCOPED_TRACE(directory);
    // The 3 is not a count of files: the probes below need four different tables, and a directory
    // with a single valid file gives 3 as well.
    ASSERT_EQ(kitInitialise(directory.c_str()), 3);
    for (const ProbeCase& c : PROBE_CASES) {
      EXPECT_EQ(probeOne(c.counters, c.slot, c.piece, c.whiteKing, c.blackKing, c.side), c.expected) << c.what;
    }
  }
}

TEST_F(TablebaseKitTest, FindsTablesWithTheirColoursAndNothingElse) {
  ASSERT_EQ(kitInitialise(CP4_DIRECTORY.c_str()), 3);
  const int krk = kitFindTable(KRK);
  EXPECT_GT(krk, 0);
  // The sign carries the colours: a negative number means the stronger side is Black.
  EXPECT_EQ(kitFindTable(KKR), -krk);
  EXPECT_TRUE(kitIsRegistered(krk, WHITE));
  EXPECT_TRUE(kitIsRegistered(krk, BLACK));
  EXPECT_FALSE(kitIsRegistered(krk, 2));
  EXPECT_NE(kitFindTable(KQK), krk);
  EXPECT_EQ(kitFindTable(KQKR), 0);
  // Bare kings have no table, so they get the same 0 as unregistered material.
  EXPECT_EQ(kitFindTable(KK), 0);
  // Counters no real table could have must give 0 rather than match something by accident.
  const int outOfRange[10] = {0, 0, 0, 9, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(kitFindTable(outOfRange), 0);
  const int negative[10] = {0, 0, 0, -1, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(kitFindTable(negative), 0);
  EXPECT_FALSE(kitIsRegistered(0, WHITE));
  EXPECT_FALSE(kitIsRegistered(100, WHITE));
  EXPECT_EQ(kitProbe(100, WHITE, 0), KIT_NO_INFORMATION);
  // A negative number cannot be probed directly. The caller passes the positive number and tells
  // kitIndex that the colours are exchanged.
  EXPECT_EQ(kitProbe(-krk, WHITE, 0), KIT_NO_INFORMATION);
}

TEST_F(TablebaseKitTest, ReadsDirectoryListsWithEitherSeparator) {
  struct Case {
    std::string list;
    int expected;
  };
  const Case cases[] = {
      {CP4_DIRECTORY, 3},
      {"/nonexistent," + CP4_DIRECTORY, 3},
      {"/nonexistent; " + CP4_DIRECTORY + " ", 3},
      {GAVIOTA_DIRECTORY + "/gtb2;" + CP4_DIRECTORY, 3},  // mixed schemes: the first directory's
      {";,;", 0},
      {"", 0},
      {"/nonexistent", 0},
      {GAVIOTA_DIRECTORY, 0},  // the tables sit in its subdirectories
  };
  // Nothing is closed between the cases, so a list without tables must also clear what the
  // previous case registered.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    EXPECT_EQ(kitInitialise(c.list.c_str()), c.expected);
    if (c.expected > 0) {
      EXPECT_EQ(probeOne(KRK, ROOK_SLOT, A1, G6, H8, WHITE), 32766);
    } else {
      EXPECT_EQ(kitFindTable(KRK), 0);
    }
  }
  // A null list counts as an empty one.
  EXPECT_EQ(kitInitialise(nullptr), 0);
}

TEST_F(TablebaseKitTest, RegistersOnlyFilesNamedAsGaviotaOpensThem) {
  ScopedTempDirectory directory;
  namespace fs = std::filesystem;
  const fs::path source = GAVIOTA_DIRECTORY + "/gtb1/krk.gtb.cp1";
  fs::copy_file(source, directory.path() / "krk.gtb.cp1");
  // Each junk file has the contents of a real table, so only its name can rule it out: capitals,
  // an unknown scheme number, a wrong ending, the bare king first, or no piece at all.
  for (const char* junk : {"KQK.gtb.cp1", "kqk.gtb.cp9", "kqk.txt", "kkq.gtb.cp1", "kk.gtb.cp1", "kqk"}) {
    fs::copy_file(source, directory.path() / junk);
  }
  // A directory with a valid table name must not be registered either.
  fs::create_directory(directory.path() / "kpk.gtb.cp1");

  EXPECT_EQ(kitInitialise(directory.path().c_str()), 3);
  EXPECT_GT(kitFindTable(KRK), 0);
  EXPECT_EQ(kitFindTable(KQK), 0);
  EXPECT_EQ(kitFindTable(KPK), 0);
  EXPECT_EQ(probeOne(KRK, ROOK_SLOT, D4, E1, E8, BLACK), -32766 + 13);
}

TEST_F(TablebaseKitTest, ANewRegistrationReplacesTheOldOne) {
  ASSERT_EQ(kitInitialise(CP4_DIRECTORY.c_str()), 3);
  ASSERT_GT(kitFindTable(KRK), 0);
  EXPECT_EQ(kitInitialise("/nonexistent"), 0);
  EXPECT_EQ(kitFindTable(KRK), 0);
  ASSERT_EQ(kitInitialise((GAVIOTA_DIRECTORY + "/gtb3").c_str()), 3);
  EXPECT_EQ(probeOne(KQK, QUEEN_SLOT, D4, E1, E8, WHITE), 32767 - 7);
  kitCloseFiles();
  EXPECT_EQ(kitFindTable(KQK), 0);
  // After closing, even a low table number that was valid before has no answer.
  EXPECT_EQ(kitProbe(1, WHITE, 0), KIT_NO_INFORMATION);
}

TEST_F(TablebaseKitTest, CacheRefusesTinyAndImpossibleBlocksAndKeepsTheOldOne) {
  ASSERT_EQ(kitInitialise(CP4_DIRECTORY.c_str()), 3);
  std::vector<char> block(1 << 20);
  EXPECT_EQ(kitSetCache(nullptr, 0), 0);
  EXPECT_EQ(kitSetCache(block.data(), 0), 0);
  // 31 bytes is the largest size refused and 32 the smallest accepted, as the call below shows.
  EXPECT_EQ(kitSetCache(block.data(), 31), 0);
  // Probing after the refusals shows that they left the cache in use intact.
  EXPECT_EQ(probeOne(KRK, ROOK_SLOT, D4, E1, E8, WHITE), 32767 - 12);
  EXPECT_NE(kitSetCache(block.data(), 32), 0);
  EXPECT_EQ(probeOne(KQK, QUEEN_SLOT, D4, E1, E8, WHITE), 32767 - 7);
  EXPECT_NE(kitSetCache(block.data(), block.size()), 0);
  // More than any machine's memory: refused before Gaviota tries to allocate it.
  EXPECT_EQ(kitSetCache(block.data(), std::size_t{1} << 62), 0);
  EXPECT_EQ(probeOne(KPK, PAWN_SLOT, E5, E6, E8, BLACK), -32766 + 12);
}

TEST_F(TablebaseKitTest, ACacheSetBeforeRegistrationIsUsedByIt) {
  std::vector<char> block(64 << 10);
  // Here the cache comes before any table, the reverse of the test above; registering must not
  // spoil it.
  EXPECT_NE(kitSetCache(block.data(), block.size()), 0);
  ASSERT_EQ(kitInitialise(CP4_DIRECTORY.c_str()), 3);
  EXPECT_EQ(probeOne(KRK, ROOK_SLOT, A1, F6, H8, WHITE), 32767 - 2);
}

TEST_F(TablebaseKitTest, ExchangedColoursMirrorTheBoardAndTheEnPassantSquare) {
  ASSERT_EQ(kitInitialise(CP4_DIRECTORY.c_str()), 3);
  const int table = kitFindTable(KPK);
  ASSERT_GT(table, 0);
  SquareLists lists = oneWhitePiece(PAWN_SLOT, E5, E6, E8);
  // The pawn's side stays in the white lists; only the ranks are mirrored, e5 to e4, e6 to e3 and
  // e8 to e1.
  SquareLists mirrored = oneWhitePiece(PAWN_SLOT, E4, E3, E1);
  for (int enPassant : {KIT_NO_EN_PASSANT, int{D6}}) {
    // XOR with 56 flips the rank and keeps the file, so d6 becomes d3. The value for no en passant
    // is not a square and must stay as it is.
    const int mirroredEnPassant = enPassant == KIT_NO_EN_PASSANT ? enPassant : enPassant ^ 56;
    EXPECT_EQ(kitIndex(table, WHITE, mirrored.white, mirrored.black, mirroredEnPassant, true),
              kitIndex(table, WHITE, lists.white, lists.black, enPassant, false));
  }
  // Without this check, the equalities above would also hold if the en passant square were
  // ignored.
  EXPECT_NE(kitIndex(table, WHITE, lists.white, lists.black, D6, false),
            kitIndex(table, WHITE, lists.white, lists.black, KIT_NO_EN_PASSANT, false));
  // The index depends on the squares of the table's own men only.
  lists.white[QUEEN_SLOT] = H1;
  // KPK has neither a white queen nor a black rook, so filling these slots must leave the index
  // unchanged.
  lists.black[ROOK_SLOT] = H2;
  EXPECT_EQ(kitIndex(table, WHITE, lists.white, lists.black, KIT_NO_EN_PASSANT, false),
            kitIndex(table, WHITE, oneWhitePiece(PAWN_SLOT, E5, E6, E8).white,
                     oneWhitePiece(PAWN_SLOT, E5, E6, E8).black, KIT_NO_EN_PASSANT, false));
}

TEST_F(TablebaseKitTest, TwoMenOnOneSquareHaveNoAnswer) {
  ASSERT_EQ(kitInitialise(CP4_DIRECTORY.c_str()), 3);
  // First the rook shares its own king's square, then the enemy king's.
  EXPECT_EQ(probeOne(KRK, ROOK_SLOT, E1, E1, E8, WHITE), KIT_NO_INFORMATION);
  EXPECT_EQ(probeOne(KRK, ROOK_SLOT, E8, E1, E8, WHITE), KIT_NO_INFORMATION);
}

TEST_F(TablebaseKitTest, WritesNothingToStandardOutput) {
  std::vector<char> block(1 << 20);
  testing::internal::CaptureStdout();
  for (int scheme = 1; scheme <= 4; ++scheme) {
    kitInitialise((GAVIOTA_DIRECTORY + "/gtb" + std::to_string(scheme)).c_str());
    kitSetCache(block.data(), block.size());
    // 8 bytes is below the accepted minimum, so the refusal has to be silent too.
    kitSetCache(block.data(), 8);
    probeOne(KRK, ROOK_SLOT, D4, E1, E8, WHITE);
    probeOne(KPK, PAWN_SLOT, E5, E6, E8, BLACK);
  }
  kitInitialise("/nonexistent");
  // Closing comes before the captured text is read, so that anything it printed would be caught as
  // well.
  kitCloseFiles();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

}  // namespace
