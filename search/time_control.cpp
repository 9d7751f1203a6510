/*
 * Turns a budget into a limit and a ceiling in centiseconds, then tests elapsed time against the
 * limit. SetTimeLimits and StartSearchClock must run before TimeIsUp can judge a search.
 * PollCounter spaces out the clock reads.
 */
#include "search/time_control.h"

#include <algorithm>

#include "host/import_clock.h"
#include "platform/ticks.h"
#include "search/search_state.h"

int SearchStartTime = 0;
int TimeCeiling = 0;
int TimeLimit = 0;
int PollInterval = 500;
uint32_t PollCounter = 0;

namespace {

constexpr int NormalPollInterval = 500;
constexpr int ShortClockPollInterval = 50;
constexpr double ShortClock = 500.0; // five seconds
constexpr int RootFailLowMargin = 30;

inline int NowCentiseconds() {
  return static_cast<int>(MillisecondTicks() / 10);
}

} // namespace

int SetTimeLimits(int budget) {
  PollInterval = NormalPollInterval;
  // With a budget of 300 and 6000 remaining, the ceiling is min(1200, 1000) = 1000 and the limit
  // stays 300.
  TimeCeiling = static_cast<int>(std::min(static_cast<double>(4 * budget), ClockRemaining / 6));
  TimeLimit = budget;
  if (TimeCeiling < budget) TimeLimit = TimeCeiling;
  if (ClockRemaining < ShortClock) {
    PollInterval = ShortClockPollInterval;
    return 1;
  }
  return 0;
}

void StartSearchClock() {
  SearchStartTime = NowCentiseconds();
}

int TimeIsUp() {
  if (PollCounter <= static_cast<uint32_t>(PollInterval)) return 0;
  // The first iteration of a search always completes.
  if (IterationDepth == StartDepth && !AnalysisMode) return 0;
  const int elapsed = NowCentiseconds() - SearchStartTime;
  // The counter stays high after a timeout, so every later node times out at once.
  if (elapsed >= TimeLimit && !AnalysisMode) return 1;
  // Reached before the limit or in analysis mode: the clock is not read again until the counter
  // passes PollInterval.
  PollCounter = 0;
  return 0;
}

void ExtendTimeOnRootFailLow(int score) {
  if (TimeLimit >= TimeCeiling || score > PrevIterationScore - RootFailLowMargin) return;
  const int elapsed = NowCentiseconds() - SearchStartTime;
  if (elapsed >= (TimeLimit >> 2) && !AnalysisMode) TimeLimit *= 2;
}
