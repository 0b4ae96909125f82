// The clock settings of "go" and the time budget computed from them.
#pragma once

constexpr int TIME_MODE_UNLIMITED = 2;
constexpr int TIME_MODE_TIMED = 4;

struct ColourClock {
  int movesToGoLimit;  // 0: no moves-to-go control
  int increment;       // ms
  int movesPlayed;
  int timeLeft;        // ms; -1 for a fixed time per move, which is then in increment
};

// Milliseconds for the move: the target after which no new iteration should begin,
// or the hard maximum. 0 means no limit (unlimited time mode). On a clock, neither
// exceeds the time left less a margin of 250 ms (at most half the time left).
//
// moveOverhead is the time the GUI or the network loses on every move ("Move
// Overhead"): on a clock it is kept back for each move the budget covers (the moves
// to go, or the moves its share of the clock assumes), and the budget never reaches
// into this move's own overhead; a fixed time per move loses it down to half that
// time at most.
int timeBudget(const ColourClock& clock, int timeMode, bool maximum, int moveOverhead = 0);
