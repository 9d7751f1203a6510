// Time limits at the start of a search, the node poll and the root's
// extension of the limit.
#include <gtest/gtest.h>

#include "platform/ticks.h"
#include "search/search_state.h"
#include "search/time_control.h"

namespace {

// Centiseconds, the unit of searchStartTime and of the limits compared with it.
int Now() {
  return static_cast<int>(MillisecondTicks() / 10);
}

// A worker of the suite's own, with the limits it reads.
SearchWorker Worker;
// Shared by all rows, so each test sets the fields it depends on every time; otherwise
// analysisMode would carry over from the row before.
SearchLimits Limits;

// The ceiling is the smaller of four budgets and a sixth of the clock, truncated, and it caps the
// limit: 1000 on a clock of 3000 gives min(4000, 500) = 500 for both. A clock below 500 counts as
// short and is polled every 50 instead of 500.
TEST(TimeControl, LimitsFromBudgetAndClock) {
  struct {
    int budget;
    double clock;
    int ceiling, limit, shortClock, pollInterval;
  } cases[] = {
      {1000, 30000.0, 4000, 1000, 0, 500},
      {1000, 3000.0, 500, 500, 0, 500},
      {1200, 30000.0, 4800, 1200, 0, 500},
      {16777216, 16777216.0, 2796202, 2796202, 0, 500},
      {350, 490.0, 81, 81, 1, 50},
      {350, 500.0, 83, 83, 0, 500},
      {350, 0.0, 0, 0, 1, 50},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.budget << " / " << c.clock);
    Limits.timeBudget = c.budget;
    Limits.clockRemaining = c.clock;
    EXPECT_EQ(SetTimeLimits(Worker, Limits), c.shortClock);
    EXPECT_EQ(Worker.timeCeiling, c.ceiling);
    EXPECT_EQ(Worker.timeLimit, c.limit);
    EXPECT_EQ(Worker.pollInterval, c.pollInterval);
  }
}

// The clock is read only once the counter exceeds the interval, so 500 does not poll and 501 does.
// Outside analysis the first iteration is never cut short.
TEST(TimeControl, PollTimesOutOnlyPastTheFirstIteration) {
  struct {
    const char* name;
    uint32_t counter;
    int iteration, analysis, elapsed, limit;
    int timeUp;
    uint32_t counterAfter;
  } cases[] = {
      {"between polls", 500, 2, 0, 1000, 100, 0, 500},
      {"first iteration", 501, 1, 0, 1000, 100, 0, 501},
      {"time left", 501, 2, 0, 0, 1000, 0, 0},
      {"time up", 501, 2, 0, 100, 100, 1, 501},
      {"analysis never times out", 501, 2, 1, 1000, 100, 0, 0},
      {"analysis polls in the first iteration", 501, 1, 1, 1000, 100, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Worker.limits = &Limits;
    Worker.pollInterval = 500;
    Worker.pollCounter = c.counter;
    Worker.startDepth = 1;
    Worker.iterationDepth = c.iteration;
    Limits.analysisMode = c.analysis != 0;
    Worker.timeLimit = c.limit;
    // Back-dating the start stands for elapsed time without sleeping.
    Worker.searchStartTime = Now() - c.elapsed;
    EXPECT_EQ(TimeIsUp(Worker), c.timeUp);
    // A poll that finds time left restarts the count; one that finds time up leaves 501, so the
    // next call polls again.
    EXPECT_EQ(Worker.pollCounter, c.counterAfter);
  }
}

// The ceiling is checked before doubling and does not clamp the result: 3000 under 4000 becomes
// 6000, while 4000 stays.
TEST(TimeControl, LimitDoublesWhenTheFirstRootMoveFallsBehind) {
  struct {
    const char* name;
    int score, limit, ceiling, elapsed, analysis;
    int limitAfter;
  } cases[] = {
      {"falls 30 behind after a quarter", 20, 1000, 4000, 250, 0, 2000},
      {"falls 29 behind", 21, 1000, 4000, 250, 0, 1000},
      {"too early", 20, 1000, 4000, 100, 0, 1000},
      {"at the ceiling", 20, 4000, 4000, 3000, 0, 4000},
      {"may pass the ceiling", 20, 3000, 4000, 3000, 0, 6000},
      {"analysis", 20, 1000, 4000, 250, 1, 1000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Worker.limits = &Limits;
    // Scores are measured against this 50: 20 is 30 behind and extends, 21 is 29 behind and does
    // not.
    Worker.prevIterationScore = 50;
    Worker.timeLimit = c.limit;
    Worker.timeCeiling = c.ceiling;
    Limits.analysisMode = c.analysis != 0;
    Worker.searchStartTime = Now() - c.elapsed;
    ExtendTimeOnRootFailLow(Worker, c.score);
    EXPECT_EQ(Worker.timeLimit, c.limitAfter);
  }
}

} // namespace
