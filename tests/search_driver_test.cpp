// The driver's iterations: where they start, and what ends them.
#include <gtest/gtest.h>

#include "board/fen.h"
#include "board/notation.h"
#include "host/reports.h"
#include "search/search_state.h"
#include "search/think.h"
#include "search/transposition.h"
#include "support/game_record_builder.h"
#include "support/test_engine.h"

namespace {

std::vector<int> ReportedDepths() {
  std::vector<int> depths;
  for (const Func3Call& c : RecordedCalls)
    if (c.code == MsgDepth) depths.push_back(ReadI16(c.bytes.data(), 20));
  return depths;
}

TEST(SearchDriver, StartDepthFollowsThePredictedReply) {
  const char* fen = "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4";
  struct {
    const char* name;
    int predictedMoves; // how many moves of the last variation the game followed
    TestClock clock;
    int startDepth;
  } cases[] = {
      {"reply as predicted", 2, FixedDepth(6), 4},
      {"only our move played", 1, FixedDepth(6), 5},
      {"reply as predicted, short clock", 2, TestClock{1, 4, 0, 32767, 0, 0}, 1},
      {"another game", 0, FixedDepth(6), 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestEngine engine;
    const std::vector<uint8_t> first = TestGameRecord(fen, {}, FixedDepth(6));
    Eng9(first.data());
    ASSERT_EQ(LastCompletedDepth, 6);
    ASSERT_NE(PvTable[0][1], 0u);
    std::vector<std::string> moves;
    for (int i = 0; i < c.predictedMoves; ++i) moves.push_back(MoveToUci(PvTable[0][i]));
    const std::vector<uint8_t> second =
        TestGameRecord(c.predictedMoves ? fen : StartFen, moves, c.clock);
    ResetFunc3Recorder();
    Eng9(second.data());
    const std::vector<int> depths = ReportedDepths();
    ASSERT_FALSE(depths.empty());
    EXPECT_EQ(depths.front(), c.startDepth);
  }
}

TEST(SearchDriver, FixedDepthEndsAfterItsIteration) {
  for (int limit : {1, 4, 7}) {
    TestEngine engine;
    const std::vector<uint8_t> record = TestGameRecord(StartFen, {}, FixedDepth(limit));
    EXPECT_NE(Eng9(record.data()), 0);
    EXPECT_EQ(LastCompletedDepth, limit);
    EXPECT_EQ(ReportedDepths().back(), limit);
  }
  // Depth 0 stops before the first iteration: no move.
  TestEngine engine;
  const std::vector<uint8_t> record = TestGameRecord(StartFen, {}, FixedDepth(0));
  EXPECT_EQ(Eng9(record.data()), 0);
  EXPECT_TRUE(ReportedDepths().empty());
}

TEST(SearchDriver, AnEmptyClockTimesOutInTheSecondIterationUnlessAnalysing) {
  const char* fen = "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4";
  {
    TestEngine engine;
    const std::vector<uint8_t> record = TestGameRecord(fen, {}, TestClock{1, 0, 0, 32767, 0, 0});
    EXPECT_NE(Eng9(record.data()), 0);
    EXPECT_EQ(LastCompletedDepth, 1);
    EXPECT_EQ(ReportedDepths(), (std::vector<int>{1, 2}));
  }
  // The same clock in analysis mode: only the host's stop ends the search.
  TestEngine engine;
  Func3Hook = [](const Func3Call& call) {
    if (call.code == MsgDepth && ReadI16(call.bytes.data(), 20) == 6) Eng3();
  };
  const std::vector<uint8_t> record = TestGameRecord(fen, {}, TestClock{1, 0, 0, 32767, 0, 2});
  EXPECT_NE(Eng9(record.data()), 0);
  EXPECT_EQ(LastCompletedDepth, 5);
  EXPECT_EQ(ReportedDepths().back(), 6);
}

TEST(SearchDriver, GenerationsRunFromTwoToOneHundredAndOne) {
  TestEngine engine;
  const std::vector<uint8_t> record = TestGameRecord(StartFen, {}, FixedDepth(1));
  SearchGeneration = 1;
  Eng9(record.data());
  EXPECT_EQ(SearchGeneration, 2);
  SearchGeneration = 100;
  Eng9(record.data());
  EXPECT_EQ(SearchGeneration, 101);
  Eng9(record.data());
  EXPECT_EQ(SearchGeneration, 2);
}

} // namespace
