// The main principal-variation search.
#pragma once

#include "search/search_state.h"

// Searches the worker's plyStack[ply] to `depth` (1/64 ply). Fail-soft score from the side
// to move's view, TimeoutScore when the time is up, 0 once a stop is seen
// (TimeoutScore at the root: a stopped iteration is abandoned like a timed-out
// one).
int Search(SearchWorker& w, int alpha, int beta, int depth, int ply);
