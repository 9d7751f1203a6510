// Time limits of one search, the clock poll and the root's time extension.
// Times in centiseconds (the millisecond tick count divided by 10).
#pragma once

#include "search/search_state.h"

// Fixes the worker's time ceiling and limit from the limits' budget and
// remaining clock, and the poll interval; returns 1 on a short clock (the
// search must start at depth 1).
int SetTimeLimits(SearchWorker& w, const SearchLimits& limits);
// Records the search's start time.
void StartSearchClock(SearchWorker& w);
// The poll at the entry of a non-root node: 1 when the time is up.
int TimeIsUp(SearchWorker& w);
// Called with the score of the first root move of an iteration deeper than 3:
// doubles the limit when that move falls clearly below the previous score.
void ExtendTimeOnRootFailLow(SearchWorker& w, int score);
