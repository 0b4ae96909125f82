// What the UCI tests share: reading the engine's answers, and a session with the
// real executable that has answered "uci".
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "engine_process.h"

std::vector<std::string> tokensOf(const std::string& line);

// "bestmove <move> [ponder <move>]" of the last line, split into its two moves ("" where absent).
struct BestMoveLine {
  std::string best, ponder;
};
BestMoveLine bestMoveOf(const std::vector<std::string>& lines);

// The last line that carries a score, and the moves of a line's variation.
std::string lastScoreLine(const std::vector<std::string>& lines);
std::vector<std::string> variationOf(const std::string& line);

bool legalIn(const std::string& fen, const std::string& move);

// "info depth D seldepth S time T nodes N score cp|mate X tbhits H pv" and one to
// eight moves.
bool isCompleteInfoLine(const std::string& line);

class UciSession : public testing::Test {
 protected:
  void SetUp() override;
  // No "bestmove" arrives for a while: the search is still running.
  void expectNoBestMoveFor(std::chrono::milliseconds wait);
  // Milliseconds from the command to its "bestmove", and the lines up to it.
  long timedSearch(const std::string& command, std::vector<std::string>& lines,
                   std::chrono::milliseconds timeout = std::chrono::seconds(10));

  EngineProcess engine;
};
