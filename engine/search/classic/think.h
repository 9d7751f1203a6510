// The search driver: iterative deepening with aspiration windows.
#pragma once

#include "search/game.h"
#include "search/hash_tables.h"
#include "search/limits.h"
#include "search/scores.h"
#include "search/search_state.h"

// The Classic root, shared by every driver of the Classic search: the last
// iteration, and the aspiration window around the last score, which widens
// at most ReSearches times.
constexpr int MaxIterationDepth = 58;
constexpr int AspirationWindow = 25;
constexpr int RootDepthOffset = 48;
constexpr int ReSearches = 2;

// The root's depth in 1/64 ply at an iteration.
constexpr int RootDepth(int iteration) {
  return iteration * 64 + RootDepthOffset - 64;
}

// The window of an iteration's first root search: the whole range at the
// search's first iteration, else around the last score.
inline void OpenRootWindow(SearchWorker& w, bool firstIteration, int lastScore) {
  w.rootAlpha = firstIteration ? -MateScore : lastScore - AspirationWindow;
  w.rootBeta = firstIteration ? MateScore : lastScore + AspirationWindow;
}

// After a root search that returned `score` with `allowance` re-searches
// left: widens the window and returns true when the score failed outside it,
// first to a null window beyond the failed bound and then to the whole range
// on that side; false when the score stands (inside the window, a timeout, or
// no re-search left).
inline bool WidenRootWindow(SearchWorker& w, int score, int allowance) {
  if (score == TimeoutScore || allowance == 0) return false;
  const bool firstFailure = allowance == ReSearches;
  if (score <= w.rootAlpha) {
    w.rootBeta = firstFailure ? w.rootAlpha + 1 : MateScore;
    w.rootAlpha = -MateScore;
    return true;
  }
  if (score >= w.rootBeta) {
    w.rootAlpha = firstFailure ? w.rootBeta - 1 : -MateScore;
    w.rootBeta = MateScore;
    return true;
  }
  return false;
}

// The set-up every search of the root shares: hands the tables, limits, stop
// flag, reports and game keys to the worker, chooses the start depth, ages the
// table, resets the counters and history, probes the root in the tablebases
// and starts the clock. Returns the root position keyed for the game stage,
// ready for plyStack[0].
Position BeginSearch(SearchWorker& worker, HashTables& tables, const Game& game,
                     const SearchLimits& limits, const SearchReports& reports);

// Searches the game's root position with the worker and returns the first move
// of the principal variation, 0 if none. Ends at the depth limit, when the time
// is up, on a decisive score or once the limits' stop flag is seen; reports
// each iteration's depth, the root moves and the variations through `reports`.
int Think(SearchWorker& worker, HashTables& tables, const Game& game, const SearchLimits& limits,
          const SearchReports& reports);
