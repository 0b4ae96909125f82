// Chess960 through the real executable: castling as the king taking its rook in
// both directions, and a game against a peer engine with every move checked.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "board/move_text.h"
#include "engine_process.h"
#include "movegen/legal_moves.h"
#include "protocol/uci_fixture.h"
#include "test_support.h"

namespace {

// After 1. e4 e5 2. Nf3 Nc6 3. Bc4 Nf6 White may castle short.
const char* OPENING = "position startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6";

class UciChess960 : public UciSession {
 protected:
  // The root moves of "go perft 1".
  std::vector<std::string> perftMoves() {
    engine.send("go perft 1");
    std::vector<std::string> moves;
    for (const std::string& line : engine.readUntil("Nodes searched")) {
      const std::size_t colon = line.find(':');
      if (colon != std::string::npos && line.rfind("Nodes", 0) != 0) moves.push_back(line.substr(0, colon));
    }
    return moves;
  }
  std::string displayedFen() {
    engine.send("d");
    for (const std::string& line : engine.readUntil("Key:")) {
      if (line.rfind("Fen: ", 0) == 0) return line.substr(5);
    }
    return "";
  }
};

bool contains(const std::vector<std::string>& moves, const std::string& move) {
  return std::find(moves.begin(), moves.end(), move) != moves.end();
}

TEST_F(UciChess960, CastlingIsTheKingTakingItsRookInBothDirections) {
  engine.send("setoption name UCI_Chess960 value true");
  engine.send(OPENING);
  const std::vector<std::string> moves = perftMoves();
  EXPECT_TRUE(contains(moves, "e1h1"));
  EXPECT_FALSE(contains(moves, "e1g1"));
  // Read in "searchmoves" and written in "bestmove".
  engine.send("go depth 2 searchmoves e1h1");
  EXPECT_EQ("e1h1", bestMoveOf(engine.readUntil("bestmove")).best);
  // Read in "moves"; the two-square move is no move there and ends the list.
  engine.send(std::string(OPENING) + " e1h1 f8c5");
  EXPECT_EQ("r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQ1RK1 w kq - 1 5", displayedFen());
  engine.send(std::string(OPENING) + " e1g1 f8c5");
  EXPECT_EQ("r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4", displayedFen());
  // A Shredder-FEN position is shown in X-FEN.
  engine.send("position fen rk4r1/pppppppp/8/8/8/8/PPPPPPPP/RK4R1 w GAga - 0 1 moves b1g1");
  EXPECT_EQ("rk4r1/pppppppp/8/8/8/8/PPPPPPPP/R4RK1 b kq - 0 1", displayedFen());

  // Off again, castling is the standard game's two-square move.
  engine.send("setoption name UCI_Chess960 value false");
  engine.send(OPENING);
  const std::vector<std::string> standard = perftMoves();
  EXPECT_TRUE(contains(standard, "e1g1"));
  EXPECT_FALSE(contains(standard, "e1h1"));
  EXPECT_EQ(moves.size(), standard.size());
}

// The peer: Debian's stockfish, which plays Chess960 with "UCI_Chess960".
constexpr const char* PEER = "/usr/games/stockfish";

// One side of the game: an engine process that has answered "uci" and "isready".
struct Player {
  EngineProcess process;
  std::string go;

  Player(const std::string& program, std::string goCommand)
      : process({}, {}, false, program), go(std::move(goCommand)) {
    process.send("uci");
    EXPECT_FALSE(process.readUntil("uciok").empty()) << program;
    process.send("setoption name UCI_Chess960 value true");
    process.send("ucinewgame");
    process.send("isready");
    EXPECT_FALSE(process.readUntil("readyok").empty()) << program;
  }

  std::string move(const std::string& position) {
    process.send(position);
    process.send(go);
    return bestMoveOf(process.readUntil("bestmove")).best;
  }
};

// A short game from Chess960 start positions, the engine against the peer at a fixed
// number of nodes: each move the two send is a legal move of the engine's own
// generator, the peer's list of legal moves is the engine's in every position, and
// the game ends by the rules (or at the move limit) with both quitting cleanly.
TEST(Chess960Game, AgainstAPeerEveryMoveIsLegal) {
  if (!std::filesystem::exists(PEER)) GTEST_SKIP() << PEER << " is not installed (Debian's stockfish)";
  const char* starts[] = {
      "nrkbbqrn/pppppppp/8/8/8/8/PPPPPPPP/NRKBBQRN w GBgb - 0 1",  // Shredder-FEN
      "qrbkrnnb/pppppppp/8/8/8/8/PPPPPPPP/QRBKRNNB w KQkq - 0 1",  // X-FEN
  };
  int castlings = 0, plies = 0;
  for (int game = 0; game < 2; ++game) {
    const std::string start = starts[game];
    SCOPED_TRACE(start);
    Player vorantis("", "go nodes 4000");
    Player peer(PEER, "go nodes 4000");
    Player* players[2] = {&vorantis, &peer};
    if (game == 1) std::swap(players[0], players[1]);

    auto context = contextFromFen(start, true);
    std::string position = "position fen " + start + " moves";
    std::map<std::uint64_t, int> seen;
    std::string record;
    for (int ply = 0; ply < 120; ++ply) {
      Move moves[MAX_MOVES];
      const int count = generateLegalMoves(context->position, moves);
      std::vector<std::string> legal;
      for (int i = 0; i < count; ++i) legal.push_back(formatMove(moves[i]));
      std::sort(legal.begin(), legal.end());

      // The peer's legal moves here.
      peer.process.send(position);
      peer.process.send("go perft 1");
      std::vector<std::string> peerLegal;
      for (const std::string& line : peer.process.readUntil("Nodes searched")) {
        const std::size_t colon = line.find(':');
        if (colon == 4 || colon == 5) peerLegal.push_back(line.substr(0, colon));
      }
      std::sort(peerLegal.begin(), peerLegal.end());
      ASSERT_EQ(peerLegal, legal) << record;

      if (count == 0 || context->position.halfMoveClock >= 100 || ++seen[context->position.hashKey] >= 3) break;
      const std::string move = players[ply % 2]->move(position);
      ASSERT_TRUE(contains(legal, move)) << "\"" << move << "\" after" << record;
      const Move word = parseCoordinateMove(move);
      const Piece target = context->position.board[moveTo(word)];
      if (target != NO_PIECE && colourOf(target) == context->position.activeColour) ++castlings;
      makeMove(*context, word);
      context->ply = 0;  // never taken back: keep the ply stack from growing
      position += " " + move;
      record += " " + move;
      ++plies;
    }
    std::printf("%s:%s\n", start.c_str(), record.c_str());
    for (Player* player : players) {
      player->process.send("quit");
      EXPECT_EQ(0, player->process.waitForExit());
    }
  }
  std::printf("%d plies, %d castlings\n", plies, castlings);
  EXPECT_GT(plies, 40);
  // Both engines search a fixed number of nodes on one thread, so the games are the
  // same every run: in them both sides castle, and the other engine reads it.
  EXPECT_GT(castlings, 0);
}

}  // namespace
