#include "search/strength_limit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "search/score.h"

namespace {

// The levels measured against the reference; between two of them the nodes grow
// geometrically, and the temperature and the score scale change linearly with
// the Elo.
struct StrengthAnchor {
  int elo;
  double nodes;
  double temperature;
  double scoreScale;
};
constexpr StrengthAnchor ANCHORS[] = {
    {WEAKEST_ELO, 4000, 60, 400},
    {1500, 10000, 45, 500},
    {2000, 350000, 7, 1200},
    {FULL_STRENGTH_ELO, 2000000, 0, 2000},
};
static_assert(ANCHORS[0].elo == WEAKEST_ELO);

// Below this temperature the choice is all but always the best line, and finding
// more lines would cost more than it varies.
constexpr double LEAST_TEMPERATURE = 2;

// A mate counts as the top of the level's scale and this much more for each ply
// it is nearer than MATE_PLIES_SEEN: a level that sees two mates prefers the
// shorter one, and being mated, the longer.
constexpr double MATE_PLY_BONUS = 10;
constexpr int MATE_PLIES_SEEN = 10;

double judgedScore(int score, const StrengthLevel& level) {
  if (!isMateScore(score)) return level.scoreScale * std::tanh(score / level.scoreScale);
  const int plies = MATE_SCORE - std::abs(score);
  const double beyond = level.scoreScale + MATE_PLY_BONUS * std::max(0, MATE_PLIES_SEEN - plies);
  return score > 0 ? beyond : -beyond;
}

// One draw in [0, 1) from the seed (a splitmix64 step).
double uniformDraw(std::uint64_t seed) {
  std::uint64_t z = seed + 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  return static_cast<double>(z >> 11) * 0x1.0p-53;
}

}  // namespace

StrengthLevel strengthLevel(int elo) {
  const int count = static_cast<int>(sizeof ANCHORS / sizeof ANCHORS[0]);
  if (elo >= FULL_STRENGTH_ELO) return {0, 0, 0};
  elo = std::max(elo, WEAKEST_ELO);
  int upper = 1;
  while (upper < count - 1 && ANCHORS[upper].elo <= elo) ++upper;
  const StrengthAnchor& low = ANCHORS[upper - 1];
  const StrengthAnchor& high = ANCHORS[upper];
  const double part = static_cast<double>(elo - low.elo) / (high.elo - low.elo);
  const double nodes = low.nodes * std::pow(high.nodes / low.nodes, part);
  const double temperature = low.temperature + (high.temperature - low.temperature) * part;
  const double scoreScale = low.scoreScale + (high.scoreScale - low.scoreScale) * part;
  return {static_cast<std::uint64_t>(nodes), temperature, scoreScale};
}

int limitedLineCount(int elo, int multiPv) {
  return strengthLevel(elo).temperature >= LEAST_TEMPERATURE ? std::max(multiPv, LIMITED_LINES) : multiPv;
}

int chooseLimitedLine(const MultiPvLines& lines, int elo, std::uint64_t seed) {
  const StrengthLevel level = strengthLevel(elo);
  const int count = std::min<int>(lines.count, LIMITED_LINES);
  if (count <= 1 || level.temperature < LEAST_TEMPERATURE) return 0;
  const auto judged = [&lines, &level](int i) { return judgedScore(lines.lines[i].score, level); };
  double best = judged(0);
  for (int i = 1; i < count; ++i) best = std::max(best, judged(i));
  double weights[LIMITED_LINES];
  double total = 0;
  for (int i = 0; i < count; ++i) {
    weights[i] = std::exp((judged(i) - best) / level.temperature);
    total += weights[i];
  }
  double draw = uniformDraw(seed) * total;
  for (int i = 0; i < count - 1; ++i) {
    if (draw < weights[i]) return i;
    draw -= weights[i];
  }
  return count - 1;
}

void keepCompleteLines(MultiPvLines& kept, const MultiPvLines& lines) {
  kept.count = std::min<int>(lines.count, LIMITED_LINES);
  std::copy(lines.lines, lines.lines + kept.count, kept.lines);
}

void playLimitedLine(SearchContext& context, const MultiPvLines& kept) {
  if (context.limitedElo == 0 || kept.count < 2) return;
  const PrincipalVariationLine& line = kept.lines[chooseLimitedLine(kept, context.limitedElo, context.strengthSeed)];
  context.bestMove = line.move;
  context.bestScore = line.score;
  context.principalVariation = line.variation;
}
