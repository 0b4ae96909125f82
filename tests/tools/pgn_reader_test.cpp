/*
 * Checks how PGN text becomes a tree of moves. Most tests pass a text to parseGame, then follow
 * the nodes: next leads along a line, alternative to a variation replacing the move, previous back
 * to the move before. Lines are compared as SAN written anew from the stored positions, so a wrong
 * position shows up as a wrong move text. A Game is emptied with resetGame before it is parsed
 * into again, and the engine is initialised before the first parse. The last test runs loadGame in
 * a child process, because an illegal move ends the program there.
 */
#include "tools/pgn_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/legality.h"
#include "board/position.h"
#include "board/make_move.h"
#include "tools/game.h"
#include "tools/pgn_index.h"
#include "tools/san.h"
#include "test_support.h"

namespace {

// The moves of a line as SAN, read from the positions the nodes keep.
std::vector<std::string> lineMoves(const GameMove* node) {
  std::vector<std::string> moves;
  auto context = contextFromFen(START_FEN);
  for (; node != nullptr; node = node->next) {
    // Each node brings the position before its own move, so no move has to be played here, and a
    // variation can be read from its first node just like the main line.
    context->position = node->position;
    context->ply = 0;
    char san[SAN_TEXT_SIZE];
    moveToSan(*context, gameMoveWord(*node), san, sizeof san);
    moves.push_back(san);
  }
  return moves;
}

using Moves = std::vector<std::string>;

// Tries each pair of squares for the side to move, without promotion and with queen or knight;
// rook and bishop promotions are left out. The order by from square, to square and promotion is
// fixed, so an index into the result names the same move on every run.
std::vector<Move> legalMoves(const Position& position) {
  std::vector<Move> moves;
  for (Square from = 0; from < 64; ++from) {
    if (position.board[from] == NO_PIECE || colourOf(position.board[from]) != position.activeColour) continue;
    for (Square to = 0; to < 64; ++to) {
      for (Piece promotion : {0, QUEEN, KNIGHT}) {
        if (isLegalMove(position, makeMoveWord(from, to, promotion))) moves.push_back(makeMoveWord(from, to, promotion));
      }
    }
  }
  return moves;
}

std::string sanOf(const Position& position, Move move) {
  auto context = contextFromFen(START_FEN);
  context->position = position;
  char san[SAN_TEXT_SIZE];
  moveToSan(*context, move, san, sizeof san);
  return san;
}

// Plays the move on a copy inside a fresh context, so the caller's position stays as it was.
Position afterMove(const Position& position, Move move) {
  auto context = contextFromFen(START_FEN);
  context->position = position;
  makeMove(*context, move);
  return context->position;
}

TEST(PgnReader, TagsAreFoundBySubstringInAnyOrder) {
  initializeEngineForTests();
  Game game;
  const std::string longValue(300, 'v');
  const std::string text = "[Result \"1-0\"]\n[WhiteElo \"2700\"]\n[White \"Player\"]\n[Black \"Other\"]\n"
                           "[Site \"" + longValue + "\"]\n[Round \"unterminated]\n[Event \"\"]\n\n1. e4 1-0";
  ASSERT_EQ(0, parseGame(text.c_str(), game));
  EXPECT_STREQ("1-0", game.tags[TAG_RESULT]);
  EXPECT_STREQ("2700", game.tags[TAG_WHITE_ELO]);
  EXPECT_STREQ("2700", game.tags[TAG_WHITE]);  // "[White" first matches the WhiteElo tag
  EXPECT_STREQ("Other", game.tags[TAG_BLACK]);
  // Of the 300 characters 255 are kept, which with the terminator fills 256 bytes.
  EXPECT_EQ(longValue.substr(0, 255), game.tags[TAG_SITE]);
  EXPECT_STREQ("", game.tags[TAG_EVENT]);
  EXPECT_STREQ("", game.tags[TAG_DATE]);
  EXPECT_STREQ("", game.tags[TAG_FEN]);
  // An unterminated value runs to the next quote followed by "]".
  EXPECT_STREQ("unterminated]\n[Event \"", game.tags[TAG_ROUND]);
  resetGame(game);

  ASSERT_EQ(0, parseGame("[Event \"no closing quote]\n\n1. d4", game));
  // A value whose quote is never closed is left empty, and the moves after it are still read.
  EXPECT_STREQ("", game.tags[TAG_EVENT]);
  ASSERT_NE(nullptr, game.firstMove);
  EXPECT_EQ(D2, game.firstMove->from);
  resetGame(game);
}

TEST(PgnReader, MoveTextStartsAfterTheFirstEmptyLine) {
  initializeEngineForTests();
  Game game;
  ASSERT_EQ(0, parseGame("[Event \"x\"]\r\n[Result \"*\"]\r\n\r\n1. d4 d5 *", game));
  EXPECT_STREQ("1. d4 d5 *", game.moveText);
  EXPECT_EQ((Moves{"d4", "d5"}), lineMoves(game.firstMove));
  resetGame(game);
  // Without an empty line there is no move text. That is no error: the result is 0 and the game
  // has no moves.
  ASSERT_EQ(0, parseGame("[Event \"x\"]\n1. d4 d5 *", game));
  EXPECT_EQ(nullptr, game.moveText);
  EXPECT_EQ(nullptr, game.firstMove);
  resetGame(game);
}

TEST(PgnReader, CommentsGlyphsAndVariationsHangOnTheirMoves) {
  initializeEngineForTests();
  Game game;
  ASSERT_EQ(0, parseGame("[Event \"x\"]\n\n1. e4 e5 2. Nf3 (2. f4 exf4) Nc6 {main} $1 1-0", game));
  // Parsing leaves lastMove null, unlike appendMove, so the end of a parsed line has to be found
  // by following next.
  EXPECT_EQ(nullptr, game.lastMove);
  const GameMove* e4 = game.firstMove;
  ASSERT_EQ((Moves{"e4", "e5", "Nf3", "Nc6"}), lineMoves(e4));
  const GameMove* e5 = e4->next;
  const GameMove* nf3 = e5->next;
  const GameMove* nc6 = nf3->next;
  EXPECT_EQ(nullptr, e4->previous);
  EXPECT_EQ(e5, nf3->previous);
  EXPECT_STREQ("main", nc6->comment);
  EXPECT_STREQ("$1", nc6->annotation);
  EXPECT_EQ(nullptr, nf3->comment);
  ASSERT_NE(nullptr, nf3->alternative);
  EXPECT_EQ((Moves{"f4", "exf4"}), lineMoves(nf3->alternative));
  // A variation's first move replaces Nf3, so it shares Nf3's predecessor e5 rather than pointing
  // back to Nf3; its second move points to the first as usual.
  EXPECT_EQ(e5, nf3->alternative->previous);
  EXPECT_EQ(nf3->alternative, nf3->alternative->next->previous);
  EXPECT_EQ(nullptr, nf3->alternative->alternative);
  // The node keeps the position before its move, with the move numbers of the game.
  EXPECT_EQ(2, nf3->position.moveNumber);
  EXPECT_EQ(2, nc6->position.moveNumber);
  EXPECT_EQ(BLACK, nc6->position.activeColour);
  resetGame(game);
}

// Tools write comments, variations and glyphs right against a move.
TEST(PgnReader, ACommentOrVariationMayTouchItsMove) {
  initializeEngineForTests();
  Game game;
  ASSERT_EQ(0, parseGame("[Event \"x\"]\n\n1. e4{67%} e5 2. Nf3{100%} Nc6$1 3. Bb5(3. Bc4 Bc5) a6 *", game));
  const GameMove* e4 = game.firstMove;
  ASSERT_EQ((Moves{"e4", "e5", "Nf3", "Nc6", "Bb5", "a6"}), lineMoves(e4));
  const GameMove* nf3 = e4->next->next;
  EXPECT_STREQ("67%", e4->comment);
  EXPECT_STREQ("100%", nf3->comment);
  EXPECT_STREQ("$1", nf3->next->annotation);
  ASSERT_NE(nullptr, nf3->next->next->alternative);
  EXPECT_EQ((Moves{"Bc4", "Bc5"}), lineMoves(nf3->next->next->alternative));
  resetGame(game);
}

TEST(PgnReader, FurtherAlternativesChainBehindTheFirst) {
  initializeEngineForTests();
  Game game;
  // Side by side or nested, variations on the same move end in one chain: d4, then c4, then Nf3,
  // which was written inside the c4 variation. A second comment replaces the first, while glyphs
  // are joined with a space.
  ASSERT_EQ(0, parseGame("[Event \"x\"]\n\n1. e4 (1. d4 d5) (1. c4 (1. Nf3)) e5 {first} {second} $1 $22 *", game));
  const GameMove* e4 = game.firstMove;
  ASSERT_NE(nullptr, e4->alternative);
  const GameMove* d4 = e4->alternative;
  ASSERT_NE(nullptr, d4->alternative);
  const GameMove* c4 = d4->alternative;
  ASSERT_NE(nullptr, c4->alternative);
  const GameMove* nf3 = c4->alternative;
  EXPECT_EQ((Moves{"d4", "d5"}), lineMoves(d4));
  EXPECT_EQ((Moves{"c4"}), lineMoves(c4));
  EXPECT_EQ((Moves{"Nf3"}), lineMoves(nf3));
  // The first move of the game has no predecessor, so neither has its alternative.
  EXPECT_EQ(nullptr, d4->previous);
  EXPECT_EQ(nullptr, nf3->alternative);
  EXPECT_STREQ("second", e4->next->comment);
  EXPECT_STREQ("$1 $22", e4->next->annotation);
  resetGame(game);
}

TEST(PgnReader, CastlingPromotionAndEnPassantAreReadInTheirPositions) {
  initializeEngineForTests();
  Game game;
  // Each move needs the exact position before it. The double step of the d-pawn allows exd3 en
  // passant, and after O-O the rooks on a1 and f1 both reach b1, so the check has to be written
  // Rab1+.
  ASSERT_EQ(0, parseGame("[SetUp \"1\"]\n[FEN \"r3k2r/P7/8/8/4p3/8/3P4/R3K2R w KQkq - 0 1\"]\n\n"
                         "1. d4 exd3 2. O-O O-O-O 3. a8=N Kb7 4. Rab1+ Kxa8 *",
                         game));
  EXPECT_EQ((Moves{"d4", "exd3", "O-O", "O-O-O", "a8=N", "Kb7", "Rab1+", "Kxa8"}), lineMoves(game.firstMove));
  resetGame(game);
}

TEST(PgnReader, AnIllegalMoveIsReportedToTheCaller) {
  initializeEngineForTests();
  struct Case {
    const char* text;
    const char* unreadable;
    Move move;
    int movesBefore;
  } cases[] = {
      {"[Event \"x\"]\n\n1. e4 e5 2. Ke3 Nf6 1-0", "Ke3 Nf6 1-0", NO_MOVE, 2},
      {"[Event \"x\"]\n\n1. e4 e5 2. Qd1d8 1-0", "Qd1d8 1-0", makeMoveWord(D1, D8), 2},
      {"[Event \"x\"]\n\n1. e4 e5 2. Nf3 (2. Bb6 Nc6) Nc6", "Bb6 Nc6) Nc6", NO_MOVE, 3},
      {"[Event \"x\"]\n\n1. e5", "e5", makeMoveWord(E3, E5), 0},
      {"[Event \"x\"]\n\nO-O", "O-O", makeMoveWord(E1, G1), 0},
      // A set-up position without a black king has no legal moves.
      {"[SetUp \"1\"]\n[FEN \"8/8/8/8/8/8/8/4K3 w - - 0 1\"]\n\n1. Kd2", "Kd2", makeMoveWord(E1, D2), 0},
      // Nor is taking a king a move, though the king stands in check.
      {"[SetUp \"1\"]\n[FEN \"4k3/8/8/8/8/8/8/4R1K1 w - - 0 1\"]\n\n1. Rxe8", "Rxe8", makeMoveWord(E1, E8), 0},
  };
  for (const Case& c : cases) {
    Game game;
    UnreadableMove unreadable{};
    ASSERT_EQ(-1, parseGame(c.text, game, &unreadable)) << c.text;
    // The text reported is all that remains from the unreadable move on, not the move alone.
    EXPECT_STREQ(c.unreadable, unreadable.text);
    // The move is NO_MOVE when no piece fits the text; otherwise it holds the squares that were
    // worked out, though the move is illegal: "Qd1d8" names both squares and gives d1 to d8.
    EXPECT_EQ(c.move, unreadable.move) << c.text;
    int moves = 0;
    for (const GameMove* node = game.firstMove; node != nullptr; node = node->next) ++moves;
    // Moves read before the failure stay in the game. An illegal move inside a variation stops the
    // main line too: with "(2. Bb6 Nc6)" the three moves up to Nf3 remain.
    EXPECT_EQ(c.movesBefore, moves) << c.text;
    resetGame(game);
  }
}

TEST(PgnReader, PositionsTheSearchRefusesAreReadWhileBothKingsStand) {
  initializeEngineForTests();
  struct Case {
    const char* fen;
    const char* moveText;
    Moves mainLine;
  } cases[] = {
      // The side not to move is in check.
      {"4k3/8/8/8/8/8/8/4R1K1 w - - 0 1", "1. Kf2 Kd7 2. Rd1+ *", {"Kf2+", "Kd7", "Rd1+"}},
      // A pawn on its first rank.
      {"4k3/8/8/8/8/8/8/P3K3 w - - 0 1", "1. a2 Kd7 2. a4 *", {"a2", "Kd7", "a4"}},
  };
  for (const Case& c : cases) {
    const std::string text = std::string("[SetUp \"1\"]\n[FEN \"") + c.fen + "\"]\n\n" + c.moveText;
    Game game;
    ASSERT_EQ(0, parseGame(text.c_str(), game)) << c.fen;
    // The expected line has "Kf2+" where the text says "Kf2": the SAN is written afresh, and the
    // rook on e1 still attacks the king on e8 after the move.
    EXPECT_EQ(c.mainLine, lineMoves(game.firstMove)) << c.fen;
    resetGame(game);
  }
}

TEST(PgnReader, HostileMoveTextsAreReadWithoutHarm) {
  initializeEngineForTests();
  struct Case {
    std::string moveText;
    // Only a move that cannot be read gives -1. Comments and variations cut off by the end of the
    // text give 0, and so does a stray ")" outside any variation, which ends the reading: "1. e4 )
    // e5" yields e4 alone.
    int result;
    Moves mainLine;
  } cases[] = {
      {"1. e4 {unterminated", 0, {"e4"}},
      {"1. e4 e5 (1... c5 2. Nf3", 0, {"e4", "e5"}},
      {"1. e4 ) e5", 0, {"e4"}},
      {") 1. e4", 0, {}},
      {"( 1. e4 ) e5", 0, {"e4"}},
      {"{comment before any move} $3 1. e4 } }", 0, {"e4"}},
      {"1. e4 e5 2. Nf3 e", -1, {"e4", "e5", "Nf3"}},
      {"1. e4 e5 2. Nf3 N", -1, {"e4", "e5", "Nf3"}},
      {"1. e4 $", 0, {"e4"}},
      {"1. e4 (", 0, {"e4"}},
      {"1. e4 (1. d4 {", 0, {"e4"}},
      {"1. e4 e5 2. Nf3\t1-0", 0, {"e4", "e5", "Nf3"}},
      {"1. e4{glued} e5", 0, {"e4", "e5"}},
      {"1.e4 e5 2.Nf3", 0, {"e4", "e5", "Nf3"}},
      {std::string(100000, ' ') + "1. e4", 0, {"e4"}},
      {"1. e4 " + std::string(100000, '!'), 0, {"e4"}},
      {"1. e4 Nf3" + std::string(100000, 'x'), -1, {"e4"}},
      {"1. e4 \x80\xff\x01 e5", 0, {"e4", "e5"}},
  };
  for (const Case& c : cases) {
    Game game;
    const std::string text = "[Event \"x\"]\n\n" + c.moveText;
    // The message shows 40 characters, as some of these texts are 100000 long.
    ASSERT_EQ(c.result, parseGame(text.c_str(), game)) << c.moveText.substr(0, 40);
    EXPECT_EQ(c.mainLine, lineMoves(game.firstMove)) << c.moveText.substr(0, 40);
    resetGame(game);
  }
}

// Counts the alternatives behind the node, not the node itself, which must not be null.
int alternativeChainLength(const GameMove* node) {
  int length = 0;
  for (node = node->alternative; node != nullptr; node = node->alternative) ++length;
  return length;
}

TEST(PgnReader, VariationsBeyondTheNestingLimitAreSkipped) {
  initializeEngineForTests();
  // Nested variations, each an alternative to the first move of the enclosing one,
  // and as many again side by side: every further level or neighbour nests once
  // more when written, so both stop at the limit; the main line goes on.
  std::string nested = "[Event \"x\"]\n\n1. e4 e5 ";
  // 200 variations side by side on e5. The "(" within the comment must not open a variation, or
  // the brackets would no longer pair up.
  for (int i = 0; i < 200; ++i) nested += "(1... c5 {x (} $1) ";
  // Each round opens two brackets, and the next loop closes two. "2. Nf3" stands here as an
  // alternative to Black's d5, where Black is to move, so the parse succeeds only because these
  // variations are skipped. Their brackets still have to be counted to get back to the main line.
  for (int i = 0; i < 200; ++i) nested += "(1... d5 (2. Nf3 ";
  for (int i = 0; i < 200; ++i) nested += ") ) ";
  nested += "2. Nf3 Nc6 *";
  Game game;
  ASSERT_EQ(0, parseGame(nested.c_str(), game));
  EXPECT_EQ((Moves{"e4", "e5", "Nf3", "Nc6"}), lineMoves(game.firstMove));
  EXPECT_EQ(MAX_VARIATION_DEPTH, alternativeChainLength(game.firstMove->next));
  resetGame(game);

  // Deep nesting with two moves at every level, each level an alternative to the
  // second move of the level above.
  auto context = contextFromFen(START_FEN);
  std::string deep = "[Event \"x\"]\n\n";
  // Holds the position in which the next level begins. It advances one ply a level, past the first
  // move but not the second, since the second is the one being replaced.
  Position position = context->position;
  Moves mainLine;
  for (int level = 0; level < 200; ++level) {
    Moves line;
    Position at = position;
    for (int move = 0; move < 2; ++move) {
      // A different move on every level, so that the lines can be told apart.
      const std::vector<Move> legal = legalMoves(at);
      // Also keeps the modulo below from dividing by zero.
      ASSERT_GE(legal.size(), 2u);
      // Level 0 takes the moves at index 0 and 1, level 1 those at 1 and 2, and so on, wrapping
      // round at the end of the list.
      const Move chosen = legal[(level + move) % legal.size()];
      line.push_back(sanOf(at, chosen));
      if (move == 0) position = afterMove(at, chosen);  // the next level replaces the second move
      at = afterMove(at, chosen);
    }
    if (level == 0) mainLine = line;
    deep += (level == 0 ? "" : "(") + line[0] + " " + line[1] + " ";
  }
  // Level 0 is the main line and has no bracket, so 199 of the 200 levels need closing.
  deep += std::string(199, ')') + " ";
  ASSERT_EQ(0, parseGame(deep.c_str(), game));
  EXPECT_EQ(mainLine, lineMoves(game.firstMove));
  int depth = 0;
  // Starts at the second move of the main line. Its alternative is the first move of the next
  // level, and the move after that is the second one there, on which the level below hangs.
  for (const GameMove* node = game.firstMove->next; node->alternative != nullptr; node = node->alternative->next) {
    ++depth;
    // The loop steps to this node next and reads its alternative, so it must exist.
    ASSERT_NE(nullptr, node->alternative->next);
  }
  EXPECT_EQ(MAX_VARIATION_DEPTH, depth);
  resetGame(game);
}

TEST(PgnReader, IllegalMovesInSkippedVariationsAreNotRead) {
  initializeEngineForTests();
  std::string text = "[Event \"x\"]\n\n1. e4 e5 ";
  // Fills the chain of e5 exactly to the limit, so the variation with Ke3 is the first one
  // skipped. Black has no such king move; were it read, the parse would return -1.
  for (int i = 0; i < MAX_VARIATION_DEPTH; ++i) text += "(1... c5) ";
  text += "(1... Ke3) 2. Nf3 *";
  Game game;
  ASSERT_EQ(0, parseGame(text.c_str(), game));
  EXPECT_EQ((Moves{"e4", "e5", "Nf3"}), lineMoves(game.firstMove));
  resetGame(game);
}

TEST(PgnReaderDeathTest, LoadingAGameWithAnIllegalMoveEndsTheProgram) {
  initializeEngineForTests();
  ScopedTempDirectory directory;
  {
    // The inner block closes the stream, so the text is in the file before it is opened for
    // indexing.
    std::ofstream out("illegal.pgn", std::ios::binary);
    out << "[Event \"x\"]\n\n1. e4 e5 2. Ke3 *\n";
  }
  PgnFile file;
  ASSERT_EQ(0, openPgnFile(file, "illegal.pgn"));
  // The statement runs in a child process, which loadGame ends. Its input comes from /dev/null, so
  // the wait for RETURN meets the end of input instead of blocking the test; if that redirection
  // fails, abort ends the child by a signal, which does not count as exit code 255.
  EXPECT_EXIT(
      {
        if (std::freopen("/dev/null", "r", stdin) == nullptr) std::abort();
        loadGame(file, 1);
      },
      testing::ExitedWithCode(255), "");
  // The child wrote its log into the working directory it shares with this process, so it can be
  // read here after the child has ended.
  const std::string log = readFile("vorantis.log");
  EXPECT_NE(std::string::npos, log.find("### Illegal move: Ke3 *\na1-b4 (0)\nrnbqkbnr\n")) << log;
  EXPECT_NE(std::string::npos, log.find("White to move\n\nProgram halted. Hit RETURN to continue.")) << log;
  closePgnFile(file);
}

}  // namespace
