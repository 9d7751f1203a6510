// Eng3 from another thread ends a search that would otherwise not end.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "board/fen.h"
#include "board/notation.h"
#include "host/reports.h"
#include "support/game_record_builder.h"
#include "support/test_engine.h"

namespace {

// Runs an analysis on a second thread and stops it from the test's own thread. The atomic returned
// keeps the wait on Eng4 from spinning forever if the search ends early. After the join the
// returned move must be legal and the engine idle.
TEST(StopThreads, Eng3FromAnotherThreadEndsAnAnalysis) {
  TestEngine engine;
  const std::vector<uint8_t> record = TestGameRecord(StartFen, {}, Analysis());
  int best = 0;
  std::atomic<bool> returned{false};
  std::thread search([&] {
    best = Eng9(record.data());
    returned = true;
  });
  // Stop once the search has surely started.
  while (Eng4() == 0 && !returned) std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  Eng3();
  // best is a plain int written by the other thread; the join orders that write before the reads
  // below.
  search.join();
  EXPECT_EQ(Eng4(), 0);
  Position start{};
  ParseFen(StartFen, start);
  MoveList legal;
  LegalMoves(start, legal);
  bool found = false;
  for (int i = 0; i < legal.count; ++i) found |= legal.entries[i].move == static_cast<Move>(best);
  EXPECT_TRUE(found) << best;
  ASSERT_FALSE(RecordedCalls.empty());
  EXPECT_EQ(RecordedCalls.front().code, MsgSearchStart);
}

} // namespace
