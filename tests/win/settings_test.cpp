// The host's choice of search in its "Velmoral.ini", read by Windows' own
// profile reader: Search=Modern in section Korvane makes the module search
// the bench positions node for node as the Linux build's Modern bench with
// the terms.
#include "win/engine_host.h"

#include <cstdio>
#include <cstdlib>

#include "common/bench_positions.h"

namespace {

// KORVANE_LINUX_MODERN_BENCH holds "<depth> <nodes>", the last line's total
// of `korvane bench <depth> --search modern --eval terms` of the Linux build:
// the module, which has no network, evaluates with the terms.
TEST_F(EngineHost, SearchModernOfTheIniPlaysTheModernBench) {
  const char* linuxBench = std::getenv("KORVANE_LINUX_MODERN_BENCH");
  int depth = 0;
  long long expected = 0;
  if (linuxBench == nullptr || std::sscanf(linuxBench, "%d %lld", &depth, &expected) != 2)
    GTEST_SKIP() << "KORVANE_LINUX_MODERN_BENCH=\"<depth> <nodes>\" is not set";
  WriteTextFile(noConfiguration / "Velmoral.ini", "[Korvane]\r\nSearch=Modern\r\n");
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

} // namespace
