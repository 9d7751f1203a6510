// What both styles' iterative deepening shares around each iteration: the
// depth limit and its report, the stop, the bookkeeping of a completed depth,
// the end on a decisive score, and which depths a helper leaves out.
#pragma once

#include "search/root_policy.h"
#include "search/search_state.h"

// Deeper iterations end a root pass when its first move fails low (so that
// the window widens at once) and may extend the time then.
constexpr int RootFailLowDepth = 3;
// Root moves are announced in deeper iterations.
constexpr int CurrentMoveReportDepth = 4;

// Before iteration w.iterationDepth: false when the search ends instead,
// past the depth limit or on a stop seen after the depth report.
bool StartIteration(SearchWorker& w, const RootPolicy& policy);

// After an iteration whose score was accepted: keeps the score and depth for
// the next iteration and search; true when the deepening ends there (a forced
// mate or tablebase result of a search of one line, past depth 2).
bool CompleteIteration(SearchWorker& w, int score, int lines);

// Whether helper n (from 1) leaves depth out.
bool HelperSkipsDepth(int helper, int depth);
