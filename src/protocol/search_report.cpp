#include "protocol/search_report.h"

#include <memory>

#include "base/output.h"
#include "board/legality.h"
#include "board/make_move.h"
#include "protocol/front_end.h"
#include "protocol/uci_text.h"
#include "protocol/win_draw_loss.h"
#include "search/search_threads.h"
#include "search/transposition_table.h"

namespace {

int elapsedMs(const SearchContext& context) { return context.currentTime - context.startTime; }

// One line of a variation. The variation comes last: GUIs read every token after
// "pv" as a move, and an empty one leaves the token out. With several lines each
// names its rank ("multipv 2") after the depths; a single line has no such token.
// With "UCI_ShowWDL" the score is followed by its "wdl W D L", where GUIs look
// (engines that send a bound token send it after the three numbers).
void sendVariationLine(const SearchContext& context, int elapsed, int depth, int selectiveDepth, int multiPvRank,
                       int score, const PrincipalVariation& variation) {
  char moves[256];
  formatVariation(variation, moves, sizeof moves);
  char rank[32] = "";
  if (multiPvRank > 0) std::snprintf(rank, sizeof rank, " multipv %d", multiPvRank);
  char outcome[32] = "";
  if (frontEnd.options.showWinDrawLoss) {
    // A root without a move to play is mated or stalemated: its result is known.
    const bool resultKnown = context.rootInTablebases != 0 || context.numberOfRootMoves == 0;
    const WinDrawLoss expected = winDrawLossOf(score, context.rootPosition, resultKnown);
    std::snprintf(outcome, sizeof outcome, " wdl %d %d %d", expected.win, expected.draw, expected.loss);
  }
  sendProtocolLine("info depth %d seldepth %d%s time %.0f nodes %lld score %s%s tbhits %lu%s%s", depth, selectiveDepth,
                   rank, static_cast<double>(elapsed), static_cast<long long>(context.nodes.load()),
                   formatScore(score).c_str(), outcome, static_cast<unsigned long>(searchTablebaseHitsOf(context)),
                   moves[0] != '\0' ? " pv " : "", moves);
}

bool severalLines(const SearchContext& context) { return context.multiPv > 1; }

// The line of the best move so far.
void sendInfoLine(const SearchContext& context, int elapsed) {
  sendVariationLine(context, elapsed, context.iteration, context.selectiveDepth, severalLines(context) ? 1 : 0,
                    context.bestScore, context.principalVariation);
}

// Every line found, best first, each with its own depth; the best move's line
// alone before one has been found.
void sendLines(const SearchContext& context, int elapsed) {
  const MultiPvLines& found = context.multiPvLines;
  if (found.count == 0) {
    sendInfoLine(context, elapsed);
    return;
  }
  for (int i = 0; i < found.count; ++i) {
    const PrincipalVariationLine& line = found.lines[i];
    sendVariationLine(context, elapsed, line.depth, line.selectiveDepth, i + 1, line.score, line.variation);
  }
}

void sendCurrentMove(const SearchContext& context) {
  if (elapsedMs(context) < 500) return;
  sendProtocolLine("info depth %d seldepth %d currmove %s currmovenumber %d", context.iteration,
                   context.selectiveDepth, formatMove(context.currentRootMove).c_str(), context.rootMoveNumber);
}

void sendProgress(SearchContext& context) {
  const int elapsed = elapsedMs(context);
  const std::uint64_t nodes = totalNodes();
  const double seconds = elapsed / 1000.0 > 0.001 ? elapsed / 1000.0 : 0.001;
  sendProtocolLine("info time %0.f nodes %lld nps %.0f hashfull %.0f tbhits %lu", static_cast<double>(elapsed),
                   static_cast<long long>(nodes), static_cast<double>(nodes) / seconds,
                   tableFillPermille(*context.transpositionTable),
                   static_cast<unsigned long>(searchTablebaseHitsOf(context)));
  sendCurrentMove(context);
  // Before the first root move has a result there is no line to tell.
  if (context.infoCount == 0 && context.principalVariation.length > 0) sendSearchInfo(context, false);
}

}  // namespace

std::string formatScore(int score) {
  char text[32];
  if (!isMateScore(score)) {
    std::snprintf(text, sizeof text, "cp %d", score);
  } else if (score > 0) {
    std::snprintf(text, sizeof text, "mate %d", (30001 - score) / 2);
  } else {
    const int moves = (score + 30000) / 2;
    // A side already mated reads "mate 0" rather than "mate -0".
    if (moves == 0) return "mate 0";
    std::snprintf(text, sizeof text, "mate -%d", moves);
  }
  return text;
}

void formatPrincipalVariation(const SearchContext& context, char* output, std::size_t size) {
  formatVariation(context.principalVariation, output, size);
}

void formatVariation(const PrincipalVariation& pv, char* output, std::size_t size) {
  std::size_t used = 0;
  output[0] = '\0';
  for (int i = 0; i < pv.length && i < 8 && pv.moves[i] != NO_MOVE; ++i) {
    const int written = std::snprintf(output + used, size - used, i > 0 ? " %s" : "%s", formatMove(pv.moves[i]).c_str());
    if (written < 0 || used + static_cast<std::size_t>(written) >= size) break;
    used += static_cast<std::size_t>(written);
  }
}

void sendSearchInfo(SearchContext& context, bool forced) {
  if (elapsedMs(context) < 250 && !forced) return;
  sendInfoLine(context, elapsedMs(context));
  context.infoCount += 1;
}

void reportBestMove(const SearchContext& context) {
  // The final line: the search's own finishing time, not the last periodic check.
  const int finished = context.finishTime > context.currentTime ? context.finishTime : context.currentTime;
  if (severalLines(context)) {
    sendLines(context, finished - context.startTime);
  } else {
    sendInfoLine(context, finished - context.startTime);
  }

  const Move best = context.bestMove & 0xFFFF;
  if (!isLegalMove(context.rootPosition, best)) {
    sendProtocolLine("bestmove 0000");
  } else {
    frontEnd.searchTemplate->referenceScore = orderingValue(context.bestMove);
    auto scratch = std::make_unique<SearchContext>();
    scratch->ply = 0;
    scratch->position = context.rootPosition;
    makeMove(*scratch, best);
    const PrincipalVariation& pv = context.principalVariation;
    const Move ponder = pv.length >= 2 ? pv.moves[1] : NO_MOVE;
    if (ponder != NO_MOVE && isLegalMove(scratch->position, ponder)) {
      sendProtocolLine("bestmove %s ponder %s", formatMove(best).c_str(), formatMove(ponder).c_str());
    } else {
      sendProtocolLine("bestmove %s", formatMove(best).c_str());
    }
  }
  frontEnd.bestMoveReported = true;
}

void reportingCallback(int kind, SearchContext* context) {
  std::lock_guard<std::mutex> lock(frontEnd.mutex);
  switch (kind) {
    case REPORT_SEARCH_FINISHED:
      // While the GUI analyses or ponders, the move waits for "stop" or "ponderhit".
      if (!frontEnd.pondering && !frontEnd.analysing) reportBestMove(*context);
      frontEnd.searchRunning = false;
      frontEnd.pondering = false;
      frontEnd.analysing = false;
      break;
    // With several lines, an iteration reports them all when it has found them.
    case REPORT_NEW_BEST_MOVE:
      if (!severalLines(*context)) sendSearchInfo(*context, true);
      break;
    case REPORT_MULTI_PV_LINES:
      sendLines(*context, elapsedMs(*context));
      context->infoCount += 1;
      break;
    case REPORT_CURRENT_MOVE: sendCurrentMove(*context); break;
    case REPORT_PROGRESS: sendProgress(*context); break;
    default: break;
  }
}
