// Searches through the loaded module: the bench positions against the node
// total of the Linux build, and a stop from another thread.
#include "win/engine_host.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "common/bench_positions.h"

namespace {

// KORVANE_LINUX_BENCH holds "<depth> <nodes>", the last line's total of
// `korvane bench <depth>` of the Linux build of the same sources.
TEST_F(EngineHost, BenchPositionsSearchAsManyNodesAsOnLinux) {
  const char* linuxBench = std::getenv("KORVANE_LINUX_BENCH");
  int depth = 0;
  long long expected = 0;
  if (linuxBench == nullptr || std::sscanf(linuxBench, "%d %lld", &depth, &expected) != 2)
    GTEST_SKIP() << "KORVANE_LINUX_BENCH=\"<depth> <nodes>\" is not set";
  long long total = 0;
  for (const char* fen : BenchPositions) {
    const std::vector<uint8_t> request = Request(fen, FixedDepth(depth));
    ASSERT_EQ(Initialise(BenchHashMb * 1024), 0);
    RecordedCalls.clear();
    EXPECT_NE(api.think(request.data()), 0) << fen;
    total += LastNodes();
    api.shutdown();
  }
  EXPECT_EQ(total, expected) << "depth " << depth;
}

TEST_F(EngineHost, SearchEndsWithin50msOfEng3FromAnotherThread) {
  using Clock = std::chrono::steady_clock;
  ASSERT_EQ(Initialise(), 0);
  const std::vector<uint8_t> request =
      Request("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3", Analysis());
  Clock::time_point stopped;
  std::thread host([&] {
    while (api.searching() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    stopped = Clock::now();
    api.stop();
  });
  const int move = api.think(request.data());
  const Clock::time_point returned = Clock::now();
  host.join();
  EXPECT_NE(move, 0);
  EXPECT_EQ(api.searching(), 0);
  EXPECT_LE(std::chrono::duration_cast<std::chrono::milliseconds>(returned - stopped).count(), 50);
}

} // namespace
