/*
 * Runs the traced evaluation once on private tables and prints the trace from the pawn terms down
 * to the final score. The trace is filled by evaluatePositionTraced(), so the lines show the same
 * calculation that produced the score.
 */
#include "eval/eval_command.h"

#include <memory>

#include "base/output.h"
#include "eval/evaluate.h"

namespace {

const char* colourName(int colour) { return colour == WHITE ? "white" : "black"; }

}  // namespace

void runEvalCommand(const Position& position) {
  // Tables of the command's own, made once and emptied for every call so that the
  // answer never depends on earlier commands.
  static std::unique_ptr<PawnHashEntry[]> pawnHashTable(new PawnHashEntry[PAWN_HASH_ENTRIES]);
  // Both tables outlive the call and have no lock, so two calls must not overlap.
  static std::unique_ptr<EvaluationCache> evaluationCache(new EvaluationCache);
  clearEvaluationTables(pawnHashTable.get(), evaluationCache.get());

  EvaluationTrace trace;
  // With this window the lazy exit would need a scaled score beyond 30200 either way, so ordinary
  // scores get their terms computed.
  const int score = evaluatePositionTraced(position, -30000, 30000, pawnHashTable.get(), evaluationCache.get(), trace);

  sendProtocolLine("info string eval pawns white %d %d black %d %d", trace.pawnOpening[WHITE],
                   trace.pawnEndgame[WHITE], trace.pawnOpening[BLACK], trace.pawnEndgame[BLACK]);
  sendProtocolLine("info string eval base opening %d endgame %d phase %d score %d", trace.baseOpening,
                   trace.baseEndgame, trace.phase, trace.baseScore);
  // The order must match the TRACE_ indices under which the evaluation records its terms.
  static constexpr const char* TERM_NAMES[5] = {"pieces", "trapped-bishops", "passed-pawns", "king-safety",
                                                "enemy-half"};
  for (int term = 0; term < 5; ++term) {
    sendProtocolLine("info string eval %s white %d %d black %d %d", TERM_NAMES[term],
                     trace.termOpening[term][WHITE], trace.termEndgame[term][WHITE], trace.termOpening[term][BLACK],
                     trace.termEndgame[term][BLACK]);
  }
  // The side stays -1 when the evaluation stops at a malformed position, before scaling and terms;
  // this line is then left out. Otherwise base 40 and terms 60 give total 100, and scale 8 makes
  // the result 100 * 8 / 16 = 50.
  if (trace.strongSide >= 0) {
    sendProtocolLine("info string eval terms %d total %d strong %s scale %d", trace.restScore, trace.totalScore,
                     colourName(trace.finalStrongSide), trace.finalScale);
  }
  sendProtocolLine("info string eval %d", score);
}
