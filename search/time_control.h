// Time limits of one search, the clock poll and the root's time extension.
// Times in centiseconds (the millisecond tick count divided by 10).
#pragma once

#include <cstdint>

extern int SearchStartTime;
extern int TimeCeiling;
extern int TimeLimit;
extern int PollInterval;
extern uint32_t PollCounter;

// Fixes TimeCeiling and TimeLimit from the budget and ClockRemaining, and the
// poll interval; returns 1 on a short clock (the search must start at depth 1).
int SetTimeLimits(int budget);
// Records the search's start time.
void StartSearchClock();
// The poll at the entry of a non-root node: 1 when the time is up.
int TimeIsUp();
// Called with the score of the first root move of an iteration deeper than 3:
// doubles the limit when that move falls clearly below the previous score.
void ExtendTimeOnRootFailLow(int score);
