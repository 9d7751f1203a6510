#include "search/classic/think.h"

#include <algorithm>
#include <cstring>

#include "search/begin_search.h"
#include "search/classic/search.h"
#include "search/depth.h"
#include "search/iterations.h"
#include "search/principal_variation.h"
#include "search/root_moves.h"
#include "search/scores.h"

namespace {

// The last iteration, and the aspiration window around the last score, which
// widens at most ReSearches times.
constexpr int MaxIterationDepth = 58;
constexpr int AspirationWindow = 25;
constexpr int RootDepthOffset = 48;
constexpr int ReSearches = 2;

// The root's depth at an iteration: a quarter ply short of it.
constexpr DepthUnits RootDepth(int iteration) {
  return iteration * UnitsPerPly + RootDepthOffset - UnitsPerPly;
}

struct RootLine {
  int score;
  Move pv[MaxPly + 1];
};

// The root of one search: the moves it may choose from (none listed: every
// move), and with more than one line, the lines of the iteration in progress
// and the first moves and scores of the last completed one's.
struct ClassicRoot {
  RootPolicy policy;
  Move allowed[MaxMoves];
  int allowedCount = 0;
  int lineCount = 1;
  RootLine lines[MaxMultiPv];
  Move chosen[MaxMultiPv]; // the first moves of this iteration's lines so far
  Move lastMoves[MaxMultiPv];
  int lastScores[MaxMultiPv];
};

// The window of an iteration's first root search: the whole range at the
// search's first iteration, else around the last score.
void OpenRootWindow(SearchWorker& w, bool firstIteration, int lastScore) {
  w.rootAlpha = firstIteration ? -MateScore : lastScore - AspirationWindow;
  w.rootBeta = firstIteration ? MateScore : lastScore + AspirationWindow;
}

// After a root search that returned `score` with `allowance` re-searches
// left: widens the window and returns true when the score failed outside it,
// first to a null window beyond the failed bound and then to the whole range
// on that side; false when the score stands (inside the window, a timeout, or
// no re-search left).
bool WidenRootWindow(SearchWorker& w, int score, int allowance) {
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

// Line k of an iteration: root passes over the moves no earlier line chose,
// inside an aspiration window around the line's last score. The line's score,
// TimeoutScore on a timeout or a stop. With more than one line, the line's
// first move and variation are kept: the move that raised alpha last, or the
// first move searched when none did.
int SearchLine(SearchWorker& w, ClassicRoot& r, int k, bool firstIteration) {
  const bool several = r.lineCount > 1;
  OpenRootWindow(w, firstIteration, k == 0 ? w.prevIterationScore : r.lastScores[k]);
  RootPass pass;
  pass.firstLine = k == 0;
  if (k > 0 && !firstIteration && std::find(r.chosen, r.chosen + k, r.lastMoves[k]) == r.chosen + k)
    pass.hashMove = r.lastMoves[k];
  pass.allowed = r.allowed;
  pass.allowedCount = r.allowedCount;
  pass.excluded = r.chosen;
  pass.excludedCount = k;
  pass.reports = r.policy.reports;
  pass.reportsPv = r.policy.reports && !several;
  int score;
  for (int allowance = ReSearches;; --allowance) {
    score = SearchRoot(w, pass, w.rootAlpha, w.rootBeta, RootDepth(w.iterationDepth));
    if (!WidenRootWindow(w, score, allowance)) break;
  }
  if (score == TimeoutScore || !several) return score;
  RootLine& line = r.lines[k];
  line.score = score;
  if (pass.bestMove != 0) {
    std::memcpy(line.pv, w.pvTable[0], sizeof line.pv);
  } else {
    line.pv[0] = pass.firstMove;
    line.pv[1] = 0;
  }
  r.chosen[k] = line.pv[0];
  return score;
}

// Stable insertion sort, best score first: no allocation, and the lines are
// nearly sorted already.
void SortLines(RootLine* first, RootLine* last) {
  const auto better = [](const RootLine& a, const RootLine& b) { return a.score > b.score; };
  for (RootLine* it = first; it != last; ++it)
    std::rotate(std::upper_bound(first, it, *it, better), it, it + 1);
}

// After an iteration of several lines: the lines best first, kept for the
// next iteration's windows and first moves, the best in pvTable[0].
void CloseLines(SearchWorker& w, ClassicRoot& r) {
  SortLines(r.lines, r.lines + r.lineCount);
  for (int k = 0; k < r.lineCount; ++k) {
    r.lastMoves[k] = r.lines[k].pv[0];
    r.lastScores[k] = r.lines[k].score;
  }
  std::memcpy(w.pvTable[0], r.lines[0].pv, sizeof r.lines[0].pv);
}

// Every line of an iteration in turn: the best line's score, TimeoutScore on
// a timeout or a stop. A search cut short in a later line keeps the best line
// of this iteration in pvTable[0].
int SearchLines(SearchWorker& w, ClassicRoot& r, bool firstIteration) {
  const int score = SearchLine(w, r, 0, firstIteration);
  for (int k = 1; k < r.lineCount && score != TimeoutScore; ++k) {
    if (SearchLine(w, r, k, firstIteration) != TimeoutScore) continue;
    std::memcpy(w.pvTable[0], r.lines[0].pv, sizeof r.lines[0].pv);
    return TimeoutScore;
  }
  if (score != TimeoutScore && r.lineCount > 1) CloseLines(w, r);
  return r.lineCount > 1 && score != TimeoutScore ? r.lines[0].score : score;
}

// Plants the lines of an iteration in the table, the best last so that it
// holds the root's entry; only pvTable[0] after a search cut short.
void PlantLines(SearchWorker& w, const ClassicRoot& r, const Position& root, bool complete) {
  if (complete)
    for (int k = r.lineCount - 1; k > 0; --k) PlantPv(w, root, r.lines[k].pv);
  PlantPv(w, root, w.pvTable[0]);
}

// The lines one by one when the root is restricted, then the best.
void ReportIteration(SearchWorker& w, const ClassicRoot& r, int score) {
  const SearchReports& reports = w.reports;
  if (!IsWholeRoot(r.policy) && reports.line != nullptr) {
    if (r.lineCount == 1) reports.line(reports.context, 0, 1, w.pvTable[0], score, w.nodeCount);
    for (int k = 0; k < r.lineCount && r.lineCount > 1; ++k)
      reports.line(reports.context, k, r.lineCount, r.lines[k].pv, r.lines[k].score, w.nodeCount);
  }
  reports.pv(reports.context, w.pvTable[0], score, w.nodeCount);
}

} // namespace

int ThinkClassic(SearchWorker& w, HashTables& tables, const Game& game, const SearchLimits& limits,
                 const SearchReports& reports, const RootPolicy& policy) {
  ClassicRoot r;
  r.policy = policy;
  if (!IsWholeRoot(policy)) {
    r.allowedCount =
        CollectRootMoves(game.rootPosition, policy.searchMoves, policy.searchMoveCount, r.allowed);
    r.lineCount = std::clamp(policy.lines, 1, std::max(r.allowedCount, 1));
  }
  const Position root = BeginSearch(w, tables, game, limits, reports);
  const bool helper = policy.helper > 0;

  // A root search that fails low on every move clears the root's entry; should
  // the re-search be cut off before its first move returns, the move of the
  // last accepted iteration stands instead of no move at all.
  Move accepted = 0;
  bool firstIteration = true;
  for (w.iterationDepth = helper ? 1 : w.startDepth; w.iterationDepth <= MaxIterationDepth;
       ++w.iterationDepth) {
    if (helper && HelperSkipsDepth(policy.helper, w.iterationDepth)) continue;
    if (!StartIteration(w, policy)) break;
    if (w.published != nullptr) SetCountsAside(w);
    w.plyStack[0] = root;
    if (!CountNode(w)) break;
    const int score = SearchLines(w, r, firstIteration);
    firstIteration = false;
    // The table's root entries are the main worker's to steer.
    if (!helper) PlantLines(w, r, root, score != TimeoutScore);
    if (score == TimeoutScore) break;
    if (policy.reports) ReportIteration(w, r, score);
    accepted = w.pvTable[0][0];
    if (CompleteIteration(w, score, r.lineCount)) break;
  }
  return static_cast<int>(w.pvTable[0][0] ? w.pvTable[0][0] : accepted);
}
