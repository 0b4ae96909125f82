// The strength limit ("UCI_LimitStrength", "UCI_Elo") driven through the real
// executable: the weakest level does not always find the move a full search
// finds, the upper levels do, and every move played is legal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_process.h"
#include "protocol/uci_fixture.h"
#include "search/strength_limit.h"

namespace {

const char* CLOCKS = "go wtime 10000 btime 10000 winc 100 binc 100";

struct KnownMove {
  const char* fen;
  const char* move;
};
const KnownMove KNOWN_MOVES[] = {
    {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", "d1d8"},   // mate in one
    {"6k1/5pp1/7p/3q4/8/8/5PPP/R2Q2K1 w - - 0 1", "d1d5"},  // a rook ahead, a queen to take
};

class UciStrengthLimit : public UciSession {
 protected:
  void setLevel(int elo) {
    engine.send("setoption name UCI_LimitStrength value true");
    engine.send("setoption name UCI_Elo value " + std::to_string(elo));
  }

  // The moves played in the position by that many searches, each checked legal.
  std::vector<std::string> movesPlayed(const std::string& fen, int searches) {
    std::vector<std::string> moves;
    engine.send("position fen " + fen);
    for (int i = 0; i < searches; ++i) {
      engine.send(CLOCKS);
      const std::vector<std::string> lines = engine.readUntil("bestmove");
      if (lines.empty()) break;
      moves.push_back(bestMoveOf(lines).best);
      EXPECT_TRUE(legalIn(fen, moves.back())) << fen << ": " << lines.back();
    }
    EXPECT_EQ(static_cast<std::size_t>(searches), moves.size()) << fen;
    return moves;
  }

  static int timesPlayed(const std::vector<std::string>& moves, const std::string& move) {
    int count = 0;
    for (const std::string& played : moves) count += played == move;
    return count;
  }
};

// Each search draws its own choice: among a hundred the weakest level misses the
// known move at least once, yet finds it often.
TEST_F(UciStrengthLimit, TheWeakestLevelDoesNotAlwaysPlayTheKnownMove) {
  setLevel(WEAKEST_ELO);
  for (const KnownMove& known : KNOWN_MOVES) {
    const std::vector<std::string> moves = movesPlayed(known.fen, 100);
    const int found = timesPlayed(moves, known.move);
    EXPECT_LT(found, 100) << known.fen;
    EXPECT_GT(found, 25) << known.fen;
  }
}

TEST_F(UciStrengthLimit, TheUpperLevelsAlwaysPlayTheKnownMove) {
  for (const int elo : {FULL_STRENGTH_ELO - 100, FULL_STRENGTH_ELO}) {
    setLevel(elo);
    for (const KnownMove& known : KNOWN_MOVES) {
      EXPECT_EQ(4, timesPlayed(movesPlayed(known.fen, 4), known.move)) << elo << " " << known.fen;
    }
  }
}

// A game of the weakest level against itself: every move it chooses is legal in
// the position the GUI then sends.
TEST_F(UciStrengthLimit, AGameAtTheWeakestLevelPlaysOnlyLegalMoves) {
  setLevel(WEAKEST_ELO);
  std::string moves;
  for (int ply = 0; ply < 60; ++ply) {
    engine.send("position startpos moves" + moves);
    engine.send("d");
    const std::vector<std::string> shown = engine.readUntil("Key: ");
    ASSERT_GE(shown.size(), 2u);
    const std::string fen = shown[shown.size() - 2].substr(5);
    engine.send(CLOCKS);
    const std::vector<std::string> lines = engine.readUntil("bestmove");
    ASSERT_FALSE(lines.empty()) << fen;
    const std::string best = bestMoveOf(lines).best;
    if (best == "0000") break;  // mated or stalemated
    ASSERT_TRUE(legalIn(fen, best)) << fen << ": " << lines.back();
    moves += " " + best;
  }
}

}  // namespace
