#include "uci/search_monitor.h"

#include "uci/info_output.h"

namespace {

constexpr int StopRepeatMs = 5;
// A node limit is watched more closely: a millisecond is a few thousand nodes.
constexpr int NodeLimitPollMs = 1;

// True once the node count, as estimated between the engine's reports, has
// reached go nodes.
bool NodeLimitPassed(UciState& s) {
  if (!s.plan.watchNodes) return false;
  std::lock_guard<std::mutex> guard(s.control.nodesLock);
  return EstimatedNodes(s.control.nodeReports, MicrosecondsSince(s.plan.goStart)) >=
         s.plan.nodeLimit;
}

} // namespace

void RequestStop(SearchControl& control) {
  std::lock_guard<std::mutex> guard(control.lock);
  control.stopRequested = true;
  control.changed.notify_all();
}

void LimitReached(UciState& s) {
  SearchControl& c = s.control;
  c.limitReached = true;
  if (c.firstIterationDone) s.session.engine.stop();
  // Under the lock: the monitor, between its checks and its wait, would
  // miss a bare notification.
  std::lock_guard<std::mutex> guard(c.lock);
  c.changed.notify_all();
}

// Ends the search with Eng3 once the first iteration is over (it starts at
// depth 1 and takes microseconds), so that the move always comes from a
// completed iteration; keeps sending it until Eng9 returns. Until then it
// sleeps to the deadline, woken by stop, ponderhit and the limits: the
// search often shares its core with this thread, and a wake-up every few
// milliseconds would take turns from it.
void MonitorThread(UciState& s) {
  SearchControl& c = s.control;
  const SearchPlan& plan = s.plan;
  std::unique_lock<std::mutex> guard(c.lock);
  bool stopping = false;
  // The flags are read before each wait: a stop may have come before this
  // thread first took the lock.
  while (!c.engineDone) {
    if (c.stopRequested || c.limitReached || NodeLimitPassed(s) ||
        (!c.pondering && plan.deadlineMs >= 0 &&
         MillisecondsSince(plan.clockStart) >= plan.deadlineMs))
      stopping = true;
    if (stopping && c.firstIterationDone) {
      guard.unlock();
      s.session.engine.stop();
      guard.lock();
      if (c.engineDone) break;
    }
    if (stopping || plan.watchNodes)
      c.changed.wait_for(guard,
                         std::chrono::milliseconds(stopping ? StopRepeatMs : NodeLimitPollMs));
    else if (!c.pondering && plan.deadlineMs >= 0)
      c.changed.wait_until(guard, plan.clockStart + std::chrono::milliseconds(plan.deadlineMs));
    else
      c.changed.wait(guard);
  }
}
