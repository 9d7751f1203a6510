#include "search/iterations.h"

#include "search/scores.h"

namespace {

// Helper n (from 1) searches depth d unless ((d + SkipPhase[k]) / SkipSize[k])
// is odd, k = (n - 1) mod 20. Two helpers search alternate depths, more search
// runs of two, three or four depths at staggered places, so that at any time
// the threads are spread over the next few depths and fill the table for the
// main worker ahead of it.
constexpr int SkipSize[20] = {1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4};
constexpr int SkipPhase[20] = {0, 1, 0, 1, 2, 3, 0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5, 6, 7};

} // namespace

bool StartIteration(SearchWorker& w, const RootPolicy& policy) {
  if (w.iterationDepth > w.limits->maxDepth) return false;
  if (w.iterationDepth > w.startDepth && w.deferredNodeBudget != NoNodeBudget) {
    w.nodeBudget = w.deferredNodeBudget;
    w.deferredNodeBudget = NoNodeBudget;
    if (w.nodeCount >= w.nodeBudget) return false;
  }
  if (policy.reports) w.reports.depth(w.reports.context, w.iterationDepth);
  return !StopSeen(w);
}

bool CompleteIteration(SearchWorker& w, int score, int lines) {
  w.prevIterationScore = score;
  w.lastCompletedDepth = w.iterationDepth;
  const bool decisive = score > DecisiveScore || score < -DecisiveScore;
  return lines == 1 && decisive && w.iterationDepth > 2;
}

bool HelperSkipsDepth(int helper, int depth) {
  const int k = (helper - 1) % 20;
  return ((depth + SkipPhase[k]) / SkipSize[k]) % 2 != 0;
}
