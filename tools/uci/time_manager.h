// The front end's time management for games on the clock: from what the GUI
// says of our clock, how long the coming move should take and when the
// search must be stopped whatever it is doing.
#pragma once

#include <cstdint>

// Our side's clock as a go command gives it, in milliseconds.
struct MoveClock {
  int64_t remainingMs = 0;
  int64_t incrementMs = 0;
  int64_t movesToGo = 0;  // moves to the next time control; 0: the rest of the game
  int64_t overheadMs = 0; // lost between our bestmove and the GUI's clock
  bool onlyMove = false;  // a single legal move: no reason to think
};

struct MoveTimes {
  int64_t targetMs;    // what the move should take on average
  int64_t hardLimitMs; // the search ends here at the latest
  int minimumDepth;    // iterations completed before the target counts
};

// Never beyond the remaining time less the overhead; the target never beyond
// the hard limit.
MoveTimes PlanMoveTimes(const MoveClock& clock);

// An iteration about to start `elapsedMs` after the go, `completedDepth`
// iterations in, is not started once a good share of the target has passed
// and the minimum depth is reached: it would not end in time, and the one
// just completed supplies the move. The share shrinks as the best move
// stays the same over `steadyIterations` iterations in a row and grows
// when it has just changed. (Only the hard limit cuts a search shorter.)
bool TooLateForAnotherIteration(const MoveTimes& times, int64_t elapsedMs, int completedDepth,
                                int steadyIterations);
