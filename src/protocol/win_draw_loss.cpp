#include "protocol/win_draw_loss.h"

#include <cmath>

#include "board/position.h"
#include "search/principal_variation.h"
#include "search/score.h"
#include "tablebase/syzygy.h"

namespace {

// a(x) and b(x) in centipawns, x = material / 78 (1 with all the pieces of the
// start), coefficients from x^0 up:
// a is the score at which a win is as likely as not, b how fast the odds turn.
// Fitted by scripts/fit-win-draw-loss.py (its header tells the games and the fit's
// quality) to 600 games of the engine against itself: build/vorantis of commit
// f9ce9e2 ("make build", clang 14 with profile and link-time optimisation),
// 5+0.05, default options, the match tool's 300 openings each with both colours,
// opening order seed 21, every game played out; 77814 moves with a centipawn
// score, the 74153 within 1000 cp fitted.
struct WinModel {
  double midpoint[4];
  double spread[4];
  int leastMaterial, mostMaterial;  // the material is held to where the games give many samples
};
constexpr WinModel MODEL = {{253.007, -437.854, 263.998, 0.0}, {85.321, -109.089, 107.137, 0.0}, 10, 78};

// A tablebase win anywhere in the ply stack scores at least this; no evaluation
// comes near it.
constexpr int CERTAIN_WIN_SCORE = SYZYGY_WIN_SCORE - MAX_PLY_RECORDS;

double polynomial(const double (&coefficients)[4], double x) {
  return ((coefficients[3] * x + coefficients[2]) * x + coefficients[1]) * x + coefficients[0];
}

int perMille(double probability) { return static_cast<int>(probability * 1000.0 + 0.5); }

}  // namespace

int modelMaterial(const Position& position) {
  const auto both = [&position](Piece kind) {
    return pieceCount(position, pieceOf(kind, WHITE)) + pieceCount(position, pieceOf(kind, BLACK));
  };
  return position.numberOfPawns[WHITE] + position.numberOfPawns[BLACK] + 3 * (both(KNIGHT) + both(BISHOP)) +
         5 * both(ROOK) + 9 * both(QUEEN);
}

WinDrawLoss modelWinDrawLoss(int score, int material) {
  if (material < MODEL.leastMaterial) material = MODEL.leastMaterial;
  if (material > MODEL.mostMaterial) material = MODEL.mostMaterial;
  const double x = material / 78.0;
  const double a = polynomial(MODEL.midpoint, x);
  const double b = polynomial(MODEL.spread, x);
  const int win = perMille(1.0 / (1.0 + std::exp((a - score) / b)));
  // Rounding may leave one point too many; taking it from the loss keeps both
  // monotone in the score.
  int loss = perMille(1.0 / (1.0 + std::exp((a + score) / b)));
  if (loss > 1000 - win) loss = 1000 - win;
  return {win, 1000 - win - loss, loss};
}

WinDrawLoss winDrawLossOf(int score, const Position& root, bool rootResultKnown) {
  if (score >= CERTAIN_WIN_SCORE) return {1000, 0, 0};
  if (score <= -CERTAIN_WIN_SCORE) return {0, 0, 1000};
  if (rootResultKnown && score == 0) return {0, 1000, 0};
  return modelWinDrawLoss(score, modelMaterial(root));
}
