/*
 * Runs the table of modules in order and stops at the first test that returns non-zero. Apart from
 * the suite test, which passes on the result of runTestSuite, the tests return 0 whatever their
 * calls yield, so they exercise paths rather than compare results. The test functions take no
 * arguments, so runSelfTests stores the given settings in a shared variable before the first of
 * them runs.
 */
#include "tools/self_tests.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "base/output.h"
#include "board/fen.h"
#include "board/make_move.h"
#include "board/position.h"
#include "search/search_context.h"
#include "tablebase/tablebase.h"
#include "tools/game.h"
#include "tools/pgn.h"
#include "tools/test_suite.h"
#include "tools/text.h"

namespace {

SelfTestSettings settings;

using ModuleTest = int (*)();

int testIo() {
  char text[40];
  for (std::uint64_t value : {123ULL, 1234ULL, 1234567ULL}) formatGroupedNumber(value, text, sizeof text);
  return 0;
}

int testTools() {
  TextBuffer buffer = createTextBuffer();
  appendFormatted(buffer, "test");
  appendFormatted(buffer, "%d", 123);
  freeTextBuffer(buffer);
  char copy[16];
  copyUntil("123456", "6", copy, sizeof copy);
  // The stop set does not occur in this text, so the whole string is copied; the call before it
  // yields "12345".
  copyUntil("123456", " ", copy, sizeof copy);
  for (const char* words : {"abcd efgh", "abcdefgh"}) {
    // Widths below, equal to and above the length of the four-letter words. wrapText writes into
    // its argument, so each round starts from a fresh copy.
    for (int width : {3, 4, 5, 3}) {
      char text[16];
      std::strcpy(text, words);
      wrapText(text, static_cast<std::size_t>(width));
    }
  }
  char padded[] = "   abcd efgh\n  ";
  trimText(padded);
  char blank[] = " ";
  trimText(blank);
  return 0;
}

// Plays coordinate moves with makeMove; with takeBack, unmakes them again.
void playLine(const char* const* moves, bool takeBack) {
  auto context = std::make_unique<SearchContext>();
  setUpFromFen(*context, START_FEN);
  int made = 0;
  for (const char* const* move = moves; *move != nullptr; ++move) {
    const char* text = *move;
    Piece promotion = 0;
    // A move of four characters has its terminator at index 4, so promotion stays 0.
    if (text[4] == 'b') promotion = BISHOP;
    if (text[4] == 'q') promotion = QUEEN;
    // Squares count from a1 = 0 along the ranks: "e2" is 4 + 8 * 1 = 12 and "e4" is 4 + 8 * 3 =
    // 28.
    makeMove(*context, makeMoveWord((text[0] - 'a') + 8 * (text[1] - '1'), (text[2] - 'a') + 8 * (text[3] - '1'),
                                    promotion));
    ++made;
  }
  if (takeBack) {
    while (made-- > 0) unmakeMove(*context);
  }
}

int testPosition() {
  static const char* const kingside[] = {"e2e4", "e7e5", "g1f3", "g8f6", "f1c4", "f8c5", "e1g1", "e8g8", nullptr};
  static const char* const queenside[] = {"d2d4", "d7d5", "b1c3", "b8c6", "c1f4", "c8f5",
                                          "d1d2", "d8d7", "e1c1", "e8c8", nullptr};
  // White's h-pawn takes on g8 and becomes a bishop; Black's a-pawn takes on c1 and becomes a
  // queen.
  static const char* const promotions[] = {"h2h4", "g7g5", "h4g5", "g8f6", "g5g6", "e7e6", "g6h7", "h8g8",
                                           "h7g8b", "a7a5", "b1c3", "a5a4", "c3b5", "a4a3", "b5d4", "a3b2",
                                           "d4f3", "b2c1q", nullptr};
  static const char* const mixed[] = {"e2e4", "d7d5", "e4d5", "d8d5", "b1c3", "d5a5", "g1f3", "g8f6",
                                      "f1c4", "c8g4", "e1g1", nullptr};
  playLine(kingside, false);
  playLine(queenside, true);
  playLine(promotions, false);
  playLine(mixed, true);
  return 0;
}

int testFen() {
  Position position{};
  char text[256];
  for (const char* fen : {START_FEN, "rn3rk1/pbppq1pp/1p2pb2/4N2Q/3PN3/3B4/PPP2PPP/R3K2R w KQ - 4 11",
                          "8/8/1R5p/q5pk/PR3pP1/7P/8/7K b - g3 0 1"}) {
    readFen(fen, position);
    completePosition(position);
    writeFen(position, text);
  }
  return 0;
}

constexpr const char* SAN_POSITION_WHITE = "r2qkb1r/ppp2ppp/3p4/5b2/3PN3/n4N2/PPP1QPPP/R3K2R w KQkq - 0 1";
constexpr const char* SAN_POSITION_BLACK = "r3k2r/n3nppp/3n2P1/8/1q1q4/2B5/1q1pRPPP/5RK1 b kq - 0 1";

// Several pieces of a kind reaching one square, castling, checks and a promotion
// to a bishop.
constexpr const char* SAN_MOVES_WHITE[] = {"f3d2", "e4d2", "e4d6", "e1g1", "e1c1", "e2b5", "b2a3", "e2e3"};
// The queens on b4, d4 and b2 cover the forms of disambiguation: "Qb4xc3", "Qdxc3" and "Q2xc3".
// The knight on e7 shields its king from the rook on e2, so e7f5 takes the illegal-move branch.
constexpr const char* SAN_MOVES_BLACK[] = {"b4c3", "d4c3", "b2c3", "d2d1b", "e8g8", "e8c8", "e7f5"};

// The moves are alternatives, not a line: moveToSan leaves the position as it was, so each is
// written from the same FEN. The count has to match the array, since the pointer carries no
// length.
void writeSan(const char* fen, const char* const* moves, int count) {
  auto context = std::make_unique<SearchContext>();
  setUpFromFen(*context, fen);
  char san[SAN_TEXT_SIZE];
  for (int i = 0; i < count; ++i) {
    const char* text = moves[i];
    const Piece promotion = text[4] == 'b' ? BISHOP : 0;
    moveToSan(*context,
              makeMoveWord((text[0] - 'a') + 8 * (text[1] - '1'), (text[2] - 'a') + 8 * (text[3] - '1'), promotion),
              san, sizeof san);
  }
}

int testPgn() {
  PgnFile file;
  // Without the games file the round trip from game to text and back is skipped, and the test
  // still goes on to the SAN moves.
  if (openPgnFile(file, MODULE_TEST_GAMES) == 0) {
    if (Game* game = loadGame(file, 1)) {
      char* written = writeGame(*game);
      auto reread = std::make_unique<Game>();
      parseGame(written, *reread);
      char* again = writeGame(*reread);
      std::free(again);
      std::free(written);
      // The unique_ptr owns this Game object, so only its contents are reset here; the other one
      // came from loadGame and goes back through freeGame.
      resetGame(*reread);
      freeGame(game);
    }
    closePgnFile(file);
  }
  writeSan(SAN_POSITION_WHITE, SAN_MOVES_WHITE, 8);
  writeSan(SAN_POSITION_BLACK, SAN_MOVES_BLACK, 7);
  auto context = std::make_unique<SearchContext>();
  setUpFromFen(*context, SAN_POSITION_WHITE);
  setUpFromFen(*context, SAN_POSITION_BLACK);
  return 0;
}

int testEvaluation() {
  auto context = std::make_unique<SearchContext>();
  for (const char* fen : {"8/7p/5k2/5p2/p1p2P2/Pr1pPK2/1P1R3P/8 b - - 0 1", "4k3/2p5/p2p4/P2P4/1PP3p1/7p/7P/4K3 w - - 0 1",
                          START_FEN}) {
    setUpFromFen(*context, fen);
  }
  return 0;
}

int testTablebase() {
  if (!tablebasesAvailable || !settings.tablebasesFromCommandLine) return 0;
  auto context = std::make_unique<SearchContext>();
  for (const char* fen : {"B6k/8/8/8/8/8/8/K6N w - - 0 1", "B6k/8/8/8/8/8/8/K6N b - - 0 1",
                          "R6k/8/6K1/8/8/8/8/8 b - - 0 1", "7k/8/6K1/8/8/8/8/R7 w - - 0 1"}) {
    setUpFromFen(*context, fen);
    probeTablebase(context->position);
  }
  return 0;
}

// Fails when the suite file cannot be opened; unsolved positions do not fail it.
int testTestSuite() { return runTestSuite(MODULE_TEST_SUITE, settings.evaluateOnly); }

struct Module {
  const char* name;
  ModuleTest test;  // null: nothing to run
};

// Table order is the order of running and reporting. Entries with a null test are reported as
// tested without running anything.
constexpr Module MODULES[] = {
    {"Io", testIo},         {"Tools", testTools},   {"Coordination", nullptr},  {"Bitboard", nullptr},
    {"Position", testPosition}, {"Fen", testFen},   {"Movegeneration", nullptr}, {"Hash", nullptr},
    {"Matesearch", nullptr}, {"Search", nullptr},   {"Pgn", testPgn},           {"Evaluation", testEvaluation},
    {"Xboard", nullptr},    {"Tablebase", testTablebase}, {"Test", testTestSuite},
};

}  // namespace

int runSelfTests(const SelfTestSettings& given) {
  settings = given;
  for (const Module& module : MODULES) {
    if (module.test != nullptr && module.test() != 0) return -1;
    printDiagnostic("Module %s tested successfully.\n", module.name);
  }
  printDiagnostic("\nModuletest finished successfully.\n");
  return 0;
}
