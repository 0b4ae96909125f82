// The real executable driven over standard input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_process.h"

namespace {

// The answer to "d" ends with the FEN line and then the key line, so the FEN is the last line but
// one; substr(5) drops its "Fen: " label.
std::string displayedFen(EngineProcess& engine) {
  engine.send("d");
  const std::vector<std::string> lines = engine.readUntil("Key: ");
  return lines.size() < 2 ? "" : lines[lines.size() - 2].substr(5);
}

TEST(UciEndToEnd, UciAnswerIsExactlyTheIdAndOptionLines) {
  EngineProcess engine;
  engine.send("uci");
  const std::vector<std::string> lines = engine.readUntil("uciok");
  const std::vector<std::string> expected = {
      "id name Vorantis 1.2.8 x32",
      "id author Anvolt",
      "option name Hash type spin default 16 min 8 max 4096",
      "option name NalimovPath type string default <empty>",
      "option name NalimovCache type spin default 4 min 1 max 64",
      "option name Ponder type check default true",
      "option name Number Of Threads type combo default 1 var 1 var 2 var 3 var 4",
      "option name value Pawn opening type spin default 75 min 60 max 120",
      "option name value Pawn endgame type spin default 90 min 60 max 120",
      "option name value Knight opening type spin default 330 min 300 max 350",
      "option name value Knight endgame type spin default 325 min 300 max 350",
      "option name value Bishop opening type spin default 330 min 300 max 350",
      "option name value Bishop endgame type spin default 325 min 300 max 350",
      "option name value Rook opening type spin default 490 min 450 max 550",
      "option name value Rook endgame type spin default 500 min 450 max 550",
      "option name value Queen opening type spin default 975 min 900 max 1100",
      "option name value Queen endgame type spin default 975 min 900 max 1100",
      "option name value Bishop pair opening type spin default 50 min 0 max 100",
      "option name value Bishop pair endgame type spin default 60 min 0 max 100",
      "option name Threat limit type spin default 90 min 1 max 1100",
      "option name MultiPV type spin default 1 min 1 max 64",
      "option name SyzygyPath type string default <empty>",
      "option name SyzygyProbeDepth type spin default 1 min 1 max 100",
      "option name Move Overhead type spin default 0 min 0 max 5000",
      "option name Clear Hash type button",
      "option name SyzygyProbeLimit type spin default 7 min 0 max 7",
      "option name Syzygy50MoveRule type check default true",
      "option name OwnBook type check default false",
      "option name Book File type string default <empty>",
      "option name Book Best Move type check default false",
      "option name UCI_ShowWDL type check default false",
      "option name UCI_LimitStrength type check default false",
      "option name UCI_Elo type spin default 1320 min 1320 max 2100",
      "option name UCI_Chess960 type check default false",
      "option name Threads type spin default 1 min 1 max 256",
      "uciok",
  };
  // The whole list is compared, "uciok" included, so an option that is added, dropped, reordered
  // or given another default or range fails here until the list above is changed with it.
  EXPECT_EQ(expected, lines);
  engine.send("isready");
  EXPECT_EQ(std::vector<std::string>{"readyok"}, engine.readUntil("readyok"));
  engine.send("quit");
  EXPECT_EQ(0, engine.waitForExit());
  EXPECT_EQ("", engine.logText());  // emptied at start, nothing logged since
}

TEST(UciEndToEnd, PositionCommandBuildsTheGameAndDropsMovesFromTheFirstIllegalOne) {
  EngineProcess engine;
  // The second e2e4 is illegal, as it is Black's turn and e2 is empty. The e7e5 after it would be
  // legal, yet it is dropped too, so the game stands after one move.
  engine.send("position startpos moves e2e4 e2e4 e7e5");
  EXPECT_EQ("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", displayedFen(engine));
  // A word that is no move at all ends the list in the same way: b8c6 would be legal for Black
  // here but is not played.
  engine.send("position startpos moves e2e4 e7e5 g1f3 junk b8c6");
  EXPECT_EQ("rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2", displayedFen(engine));
  // The promotion letter is read in either case; this position and the next differ only in that
  // and must give the same knight on a8.
  engine.send("position fen 4k3/P7/8/8/8/8/8/4K3 w - - 0 1 moves a7a8N");
  EXPECT_EQ("N3k3/8/8/8/8/8/8/4K3 b - - 0 1", displayedFen(engine));
  engine.send("position fen 4k3/P7/8/8/8/8/8/4K3 w - - 0 1 moves a7a8n");
  EXPECT_EQ("N3k3/8/8/8/8/8/8/4K3 b - - 0 1", displayedFen(engine));
  // A FEN that stops after the en passant field gets the counters 0 and 1.
  engine.send("position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
  EXPECT_EQ("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", displayedFen(engine));

  // A long game arrives on one line of several thousand characters.
  std::string line = "position startpos moves";
  // Four half-moves bring both knights home, so 1200 of them leave the start position with White
  // to move after 600 full moves. The closing e2e4 then belongs to move 601 and resets the
  // half-move clock, which proves that the end of the long line was read as well.
  const char* cycle[] = {" g1f3", " g8f6", " f3g1", " f6g8"};
  for (int i = 0; i < 1200; ++i) line += cycle[i % 4];
  line += " e2e4";
  engine.send(line);
  EXPECT_EQ("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 601", displayedFen(engine));
  engine.send("d");
  const std::vector<std::string> shown = engine.readUntil("Key: ");
  // Eight ranks, the side to move, the FEN and the key make 11 lines. The assertion stops the test
  // before the indexing below could run past the end.
  ASSERT_EQ(11u, shown.size());
  EXPECT_EQ("rnbqkbnr", shown[0]);
  EXPECT_EQ("Black to move", shown[8]);
  // "Key: " takes 5 characters and the key itself 16.
  EXPECT_EQ(21u, shown[10].size());
}

TEST(UciEndToEnd, UnsearchablePositionsAreRefusedAndLogged) {
  EngineProcess engine;
  // Each of these is refused for a reason of its own: no kings on the board, a white king on a1
  // attacked by the rook on h1 while Black is to move, and nine pieces on the first rank given.
  // The fourth is not even text, and for it the test only asks that the engine goes on answering.
  engine.send("position fen 8/8/8/8/8/8/8/8 w - - 0 1");
  engine.send("position fen k7/8/8/8/8/8/8/K6r b - - 0 1 moves a8b8");
  engine.send("position fen rnbqkbnrr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  engine.send("position fen \xff\xfe garbage / / / moves e2e4");
  // Commands are handled in order, so once "readyok" is here the positions above have been dealt
  // with and their log entries can be read.
  engine.send("isready");
  EXPECT_FALSE(engine.readUntil("readyok").empty());
  const std::string log = engine.logText();
  EXPECT_NE(std::string::npos, log.find("### Illegal position: 8/8/8/8/8/8/8/8 w - - 0 1 ###\n"));
  // The logged text is the FEN alone, without the "moves" part that was sent with it.
  EXPECT_NE(std::string::npos, log.find("### Illegal position: k7/8/8/8/8/8/8/K6r b - - 0 1 ###\n"));
  EXPECT_NE(std::string::npos,
            log.find("### Illegal position: rnbqkbnrr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 ###\n"));
  engine.send("stop");  // no search: no answer
  engine.send("isready");
  EXPECT_EQ(std::vector<std::string>{"readyok"}, engine.readUntil("readyok"));
  // Values outside the advertised ranges, overlong names and values, a bare "setoption", an
  // unknown word and an empty line must all pass without output: the comparison below allows
  // "readyok" and no line before it.
  engine.send("setoption name Hash value 3");
  engine.send("setoption name Number Of Threads value 9");
  engine.send("setoption name " + std::string(3000, 'x') + " value " + std::string(3000, '1'));
  engine.send("setoption");
  engine.send("unknown command");
  engine.send("");
  engine.send("isready");
  EXPECT_EQ(std::vector<std::string>{"readyok"}, engine.readUntil("readyok"));
  engine.closeInput();  // end of input ends the engine as "quit" does
  EXPECT_EQ(0, engine.waitForExit());
}

}  // namespace

namespace {

TEST(UciEndToEnd, TablebaseDirectoriesWithoutTablesAreReportedInTheLog) {
  // One directory comes from the command line and one from the option, and both end up in the same
  // kind of log entry.
  EngineProcess engine({"-e", "/nonexistent-tables"});
  engine.send("uci");
  EXPECT_FALSE(engine.readUntil("uciok").empty());
  // The value runs to the end of the line, so a path may contain a space.
  engine.send("setoption name NalimovPath value /also missing");
  // Zero is below the advertised minimum of 1 but is not raised to it, as the "0 bytes" in the log
  // shows.
  engine.send("setoption name NalimovCache value 0");
  engine.send("isready");
  EXPECT_FALSE(engine.readUntil("readyok").empty());
  const std::string log = engine.logText();
  EXPECT_NE(std::string::npos, log.find("### Error while looking for tablebases in /nonexistent-tables ###\n"));
  EXPECT_NE(std::string::npos, log.find("### Error while looking for tablebases in /also missing ###\n"));
  EXPECT_NE(std::string::npos, log.find("### Could not set tablebase cache size (0 bytes). ###\n"));
}

TEST(UciEndToEnd, ATablebaseCacheLargerThanTheMachineIsNotAllocated) {
  EngineProcess engine;
  // The value counts units of 1048576 bytes: 8000000 of them are the 8388608000000 bytes in the
  // message. It is not cut down to the advertised maximum of 64. The log is compared as a whole,
  // so this must be its only entry.
  engine.send("setoption name NalimovCache value 8000000");
  engine.send("isready");
  EXPECT_FALSE(engine.readUntil("readyok").empty());
  EXPECT_EQ("### Could not allocate tablebase cache (8388608000000 bytes). ###\n", engine.logText());
}

}  // namespace

namespace {

TEST(UciEndToEnd, EvalPrintsTheStaticEvaluationLast) {
  // The breakdown lines come first; the last one is the score alone.
  const auto evalScoreLine = [](EngineProcess& engine) {
    engine.send("eval");
    // "eval" has no closing line of its own, so the "readyok" that follows marks its end and the
    // score is the line just before it.
    engine.send("isready");
    const std::vector<std::string> lines = engine.readUntil("readyok");
    return lines.size() < 2 ? std::string() : lines[lines.size() - 2];
  };
  EngineProcess engine;
  // No position has been sent yet, so this is the score of the position the engine starts with.
  EXPECT_EQ("info string eval 20", evalScoreLine(engine));
  engine.send("position startpos moves e2e4");
  EXPECT_EQ("info string eval -42", evalScoreLine(engine));
}

}  // namespace

namespace {

TEST(UciEndToEnd, PerftCountsTheMoveTreeOfTheCurrentPosition) {
  EngineProcess engine;
  engine.send("position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
  engine.send("go perft 3");
  const std::vector<std::string> lines = engine.readUntil("Nodes searched: ");
  // Asserted before the loop below, which relies on the first 48 lines being root moves.
  ASSERT_EQ(48u + 2, lines.size());  // one line per root move, an empty line, the total
  EXPECT_EQ("", lines[48]);
  EXPECT_EQ("Nodes searched: 97862", lines.back());
  long sum = 0;
  // Each root line reads "move: count". The counts below the root moves must add up to the printed
  // total, so a wrong split among the moves shows even when the total is right.
  for (int i = 0; i < 48; ++i) sum += std::stol(lines[i].substr(lines[i].find(": ") + 2));
  EXPECT_EQ(97862, sum);
}

}  // namespace
