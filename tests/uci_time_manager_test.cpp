// The front end's time management for clock games: what a go's clock gives
// as the move's target and hard limit, and when no iteration may start.
#include <gtest/gtest.h>

#include <sstream>

#include "uci/time_manager.h"
#include "uci/translation.h"

namespace {

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

TEST(UciTimeManager, ClockBecomesTargetAndHardLimit) {
  const struct {
    const char* go;
    bool whiteToMove;
    int64_t overheadMs;
    bool onlyMove;
    int64_t targetMs, hardLimitMs;
  } cases[] = {
      // Sudden death: a thirtieth of the clock less the overhead, and three
      // quarters of the increment; at most four targets.
      {"wtime 10000 btime 10000 winc 100 binc 100", true, 50, false, 406, 1624},
      {"wtime 10000 btime 4000 winc 100 binc 200", false, 50, false, 281, 1124},
      {"wtime 60000 btime 60000 winc 600 binc 600", true, 30, false, 2449, 9796},
      // Moves to go share the clock; far-off controls count as 50 moves.
      {"wtime 60000 btime 60000 movestogo 40", true, 50, false, 1498, 5992},
      {"wtime 100000 btime 1 movestogo 100", true, 0, false, 2000, 8000},
      // Never more than half of what is left, also for the last move before
      // the control and when the increment outweighs the clock.
      {"wtime 1000 btime 1000 movestogo 1", true, 50, false, 475, 475},
      {"wtime 200 btime 200 winc 1000 binc 1000", true, 50, false, 75, 75},
      // A clock inside the overhead, or run out: only the first iteration.
      {"wtime 30 btime 30 winc 100 binc 100", true, 50, false, 0, 0},
      {"wtime -20 btime 1000", true, 50, false, 0, 0},
      // One legal move: the first iteration is enough, the hard limit stands.
      {"wtime 10000 btime 10000", true, 0, true, 0, 1332},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("go ") + c.go + (c.whiteToMove ? " (White)" : " (Black)"));
    GoRequest go;
    std::vector<std::string> notes;
    ASSERT_EQ(ParseGo(Words(c.go), go, notes), "");
    MoveClock clock;
    ASSERT_TRUE(ClockOfGo(go, c.whiteToMove, clock));
    clock.overheadMs = c.overheadMs;
    clock.onlyMove = c.onlyMove;
    const MoveTimes times = PlanMoveTimes(clock);
    EXPECT_EQ(times.targetMs, c.targetMs);
    EXPECT_EQ(times.hardLimitMs, c.hardLimitMs);
  }
  // Searches with other limits are not played on our clock.
  for (const char* text : {"movetime 500 wtime 1000 btime 1000", "infinite wtime 1000 btime 1000",
                           "depth 6 wtime 1000 btime 1000", "", "btime 1000"}) {
    GoRequest go;
    std::vector<std::string> notes;
    ASSERT_EQ(ParseGo(Words(text), go, notes), "");
    MoveClock clock;
    EXPECT_FALSE(ClockOfGo(go, true, clock)) << text;
  }
}

TEST(UciTimeManager, NeverBeyondTheRemainingTime) {
  for (int64_t remaining : {0, 1, 49, 50, 51, 120, 999, 1000, 10000, 600000, 360000000})
    for (int64_t increment : {0, 10, 100, 1000, 30000})
      for (int64_t movesToGo : {0, 1, 2, 10, 40, 500})
        for (int64_t overhead : {0, 50, 5000})
          for (bool onlyMove : {false, true}) {
            MoveClock clock{remaining, increment, movesToGo, overhead, onlyMove};
            const MoveTimes times = PlanMoveTimes(clock);
            SCOPED_TRACE(testing::Message() << remaining << " " << increment << " " << movesToGo
                                            << " " << overhead << " " << onlyMove);
            EXPECT_GE(times.targetMs, 0);
            EXPECT_LE(times.targetMs, times.hardLimitMs);
            EXPECT_LE(times.hardLimitMs, std::max<int64_t>(0, remaining - overhead));
          }
}

TEST(UciTimeManager, NoIterationStartsAfterHalfTheTarget) {
  const MoveTimes times{406, 1624};
  EXPECT_FALSE(TooLateForAnotherIteration(times, 0));
  EXPECT_FALSE(TooLateForAnotherIteration(times, 202));
  EXPECT_TRUE(TooLateForAnotherIteration(times, 203));
  EXPECT_TRUE(TooLateForAnotherIteration(MoveTimes{0, 100}, 0));
}

} // namespace
