/*
 * Turns the engine's output lines into tokens, moves and yes-or-no checks, and drives the session
 * that the UCI tests build on. The readers work on lines already collected and return empty
 * results when something is absent, so a test has to check for that itself. The session starts
 * with the "uci" exchange and adds two helpers that watch the clock while reading.
 */
#include "protocol/uci_fixture.h"

#include "board/legality.h"
#include "board/position.h"
#include "protocol/uci_text.h"
#include "test_support.h"

using std::chrono::milliseconds;
using std::chrono::steady_clock;

std::vector<std::string> tokensOf(const std::string& line) {
  std::vector<std::string> tokens;
  std::size_t cursor = 0;
  // An empty token means the end of the line, so runs of blanks never produce an entry.
  for (std::string token = nextToken(line, cursor); !token.empty(); token = nextToken(line, cursor)) {
    tokens.push_back(token);
  }
  return tokens;
}

BestMoveLine bestMoveOf(const std::vector<std::string>& lines) {
  BestMoveLine result;
  if (lines.empty()) return result;
  const std::vector<std::string> tokens = tokensOf(lines.back());
  if (tokens.size() >= 2) result.best = tokens[1];
  if (tokens.size() >= 4 && tokens[2] == "ponder") result.ponder = tokens[3];
  return result;
}

std::string lastScoreLine(const std::vector<std::string>& lines) {
  for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
    // The blanks around the word keep it from matching inside another one.
    if (line->find(" score ") != std::string::npos) return *line;
  }
  return "";
}

std::vector<std::string> variationOf(const std::string& line) {
  const std::vector<std::string> tokens = tokensOf(line);
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i] == "pv") return std::vector<std::string>(tokens.begin() + static_cast<long>(i) + 1, tokens.end());
  }
  return {};
}

bool legalIn(const std::string& fen, const std::string& move) {
  return isLegalMove(contextFromFen(fen)->position, parseCoordinateMove(move));
}

namespace {

bool isNumber(const std::string& token) {
  // A minus sign counts only in front of digits: "-35" is a number, "-" alone is not.
  const std::size_t start = !token.empty() && token[0] == '-' ? 1 : 0;
  return token.size() > start && token.find_first_not_of("0123456789", start) == std::string::npos;
}

bool isCoordinateMove(const std::string& token) {
  return (token.size() == 4 || (token.size() == 5 && std::string("qrbn").find(token[4]) != std::string::npos)) &&
         token[0] >= 'a' && token[0] <= 'h' && token[1] >= '1' && token[1] <= '8' && token[2] >= 'a' &&
         token[2] <= 'h' && token[3] >= '1' && token[3] <= '8';
}

}  // namespace

bool isCompleteInfoLine(const std::string& line) {
  const std::vector<std::string> tokens = tokensOf(line);
  // An empty entry stands for a number, "*" for "cp" or "mate", and the others for themselves. The
  // 15 entries plus one to eight moves allow 16 to 23 tokens.
  const char* fields[] = {"info", "depth", "", "seldepth", "", "time", "", "nodes", "", "score", "*", "", "tbhits", "", "pv"};
  const std::size_t count = sizeof fields / sizeof fields[0];
  if (tokens.size() < count + 1 || tokens.size() > count + 8) return false;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string field = fields[i];
    if (field.empty() ? !isNumber(tokens[i]) : field == "*" ? tokens[i] != "cp" && tokens[i] != "mate" : tokens[i] != field) {
      return false;
    }
  }
  for (std::size_t i = count; i < tokens.size(); ++i) {
    if (!isCoordinateMove(tokens[i])) return false;
  }
  return true;
}

void UciSession::SetUp() {
  engine.send("uci");
  // A fatal failure during set-up keeps the test body from running against an engine that never
  // answered.
  ASSERT_FALSE(engine.readUntil("uciok").empty());
}

void UciSession::expectNoBestMoveFor(milliseconds wait) {
  const auto deadline = steady_clock::now() + wait;
  std::string line;
  while (steady_clock::now() < deadline) {
    // Short reads let the deadline be checked about every 20 ms even when the engine is silent.
    // Lines read here are gone for later reads.
    if (engine.readLine(line, milliseconds(20))) {
      ASSERT_EQ(std::string::npos, line.find("bestmove")) << line;
    }
  }
}

long UciSession::timedSearch(const std::string& command, std::vector<std::string>& lines, milliseconds timeout) {
  const auto start = steady_clock::now();
  engine.send(command);
  lines = engine.readUntil("bestmove", timeout);
  // If no "bestmove" comes, the result is roughly the timeout, so callers also look at the lines.
  return static_cast<long>(std::chrono::duration_cast<milliseconds>(steady_clock::now() - start).count());
}
