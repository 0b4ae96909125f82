// What the search's scores mean: centipawns for the side to move, and mates near
// plus or minus MATE_SCORE, counted in plies.
#pragma once

// Mated now scores -MATE_SCORE; mating with the next move MATE_SCORE - 1.
constexpr int MATE_SCORE = 30000;
// Beyond this a score is a mate counted from the node it belongs to, which the
// transposition table moves by the plies between the node that stores it and the
// one that reads it; the null move caps its results here.
constexpr int MATE_THRESHOLD = 29900;
// The highest score that is not a mate: a tablebase win at the root. Every score
// above it comes from a mate, or is the bound of a search that met one (a capped
// null move, a window around a mate score).
constexpr int HIGHEST_WIN_SCORE = 29000;
constexpr bool isMateScore(int score) { return score > HIGHEST_WIN_SCORE || score < -HIGHEST_WIN_SCORE; }
