// Win, draw and loss expectations of a reported score ("UCI_ShowWDL"): a model
// fitted to the engine's own games (scripts/fit-win-draw-loss.py) for the scores
// of the evaluation, certainty for mates and tablebase verdicts.
#pragma once

#include "board/types.h"

// Per mille for the side to move; the three always sum to 1000.
struct WinDrawLoss {
  int win, draw, loss;
  bool operator==(const WinDrawLoss&) const = default;
};

// The material the model reads: pawn 1, knight and bishop 3, rook 5, queen 9,
// both sides together (78 at the start).
int modelMaterial(const Position& position);

// The model's expectation for a centipawn score with that much material on the
// board: win 1 / (1 + exp((a - score) / b)), loss the same for -score, draw the
// rest, with a and b polynomials in the material. Win never falls and loss never
// rises as the score rises.
WinDrawLoss modelWinDrawLoss(int score, int material);

// What a root's score reads as: a mate, or a tablebase win or loss, is certain;
// so is the draw (0) of a root whose result is known, one in the Syzygy tables or
// a stalemate; any other score is the model's.
WinDrawLoss winDrawLossOf(int score, const Position& root, bool rootResultKnown);
