#include "search/time_control.h"

#include <algorithm>

#include "platform/ticks.h"

namespace {

constexpr int NormalPollInterval = 500;
constexpr int ShortClockPollInterval = 50;
constexpr double ShortClock = 500.0; // five seconds
constexpr int RootFailLowMargin = 30;

inline int NowCentiseconds() {
  return static_cast<int>(MillisecondTicks() / 10);
}

// A worker that reads its own stop raises it when the limits' stop or its
// search stop is up, or once the nodes of the whole search reach the node
// limit (its own on one thread; the sum of every worker's on several).
void PollStops(SearchWorker& w) {
  bool raised = w.limitsStop->load(std::memory_order_relaxed) != 0 ||
                (w.searchStop != nullptr && w.searchStop->load(std::memory_order_relaxed) != 0);
  const uint64_t limit = w.limits->nodeLimit;
  if (limit != 0) {
    const uint64_t own = (w.published != nullptr ? w.published->nodesSetAside : 0) +
                         static_cast<uint32_t>(w.nodeCount);
    uint64_t total = own;
    if (w.searchNodes != nullptr) {
      total = w.searchNodes->fetch_add(own - w.nodesAdded, std::memory_order_relaxed) + own -
              w.nodesAdded;
      w.nodesAdded = own;
    }
    raised = raised || total >= limit;
  }
  if (raised) w.ownStop.store(1, std::memory_order_relaxed);
}

} // namespace

int SetTimeLimits(SearchWorker& w, const SearchLimits& limits) {
  const int budget = limits.timeBudget;
  w.pollInterval = NormalPollInterval;
  w.timeCeiling =
      static_cast<int>(std::min(static_cast<double>(4 * budget), limits.clockRemaining / 6));
  w.timeLimit = budget;
  if (w.timeCeiling < budget) w.timeLimit = w.timeCeiling;
  if (limits.clockRemaining < ShortClock) {
    w.pollInterval = ShortClockPollInterval;
    return 1;
  }
  return 0;
}

void StartSearchClock(SearchWorker& w) {
  w.searchStartTime = NowCentiseconds();
}

int TimeIsUp(SearchWorker& w) {
  if (w.pollCounter <= static_cast<uint32_t>(w.pollInterval)) return 0;
  if (w.published != nullptr) PublishCounts(w);
  if (w.stop != w.limitsStop) PollStops(w);
  const bool analysing = w.limits->analysisMode;
  // The first iteration of a search always completes.
  if (w.iterationDepth == w.startDepth && !analysing) return 0;
  const int elapsed = NowCentiseconds() - w.searchStartTime;
  // The counter stays high after a timeout, so every later node times out at once.
  if (elapsed >= w.timeLimit && !analysing) return 1;
  w.pollCounter = 0;
  return 0;
}

void ExtendTimeOnRootFailLow(SearchWorker& w, int score) {
  if (w.timeLimit >= w.timeCeiling || score > w.prevIterationScore - RootFailLowMargin) return;
  const int elapsed = NowCentiseconds() - w.searchStartTime;
  if (elapsed >= (w.timeLimit >> 2) && !w.limits->analysisMode) w.timeLimit *= 2;
}
