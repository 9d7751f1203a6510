// The host's clock fields turned into budget, remaining clock, depth limit and
// analysis flag.
#include <gtest/gtest.h>

#include <vector>

#include "host/byte_order.h"
#include "host/import_clock.h"
#include "host/records.h"

namespace {

// One row: the host's fields as its record stores them, then the limits expected from them. Times
// go in as seconds and come out as centiseconds, so timeLeft 300 gives clock 30000.0.
struct ClockCase {
  const char* name;
  int mode, timeLeft, increment, movesToGo, fixedDepth, analysis;
  int budget;
  double clock;
  int maxDepth, analysisMode;
};

// Fields not written here stay zero. The two times take 32 bits, so 30000000 is stored whole and
// wraps only once multiplied by 100; the rest are narrowed to 16 bits, where 32767 is the largest
// value.
std::vector<uint8_t> Record(const ClockCase& c) {
  std::vector<uint8_t> r(HostGameRecordSize, 0);
  WriteI16(r.data(), ClockModeOffset, static_cast<int16_t>(c.mode));
  WriteI32(r.data(), ClockTimeLeftOffset, c.timeLeft);
  WriteI32(r.data(), ClockIncrementOffset, c.increment);
  WriteI16(r.data(), ClockMovesToGoOffset, static_cast<int16_t>(c.movesToGo));
  WriteI16(r.data(), ClockFixedDepthOffset, static_cast<int16_t>(c.fixedDepth));
  WriteI16(r.data(), ClockAnalysisOffset, static_cast<int16_t>(c.analysis));
  return r;
}

// In mode 1 the budget is the clock over the moves to go plus one (a divisor of at least 4, and 25
// for 32767), raised to 350 if lower, plus the increment: 30000 / 40 + 200 = 950. The increment
// comes after the floor, so -1 gives 350 - 100 = 250.
TEST(ClockImport, DerivesBudgetClockDepthAndAnalysis) {
  const ClockCase cases[] = {
      {"sudden death", 1, 300, 0, 32767, 0, 0, 1200, 30000.0, 100, 0},
      {"39 to go with increment", 1, 300, 2, 39, 0, 0, 950, 30000.0, 100, 0},
      {"short clock floor", 1, 10, 0, 2, 0, 0, 350, 1000.0, 100, 0},
      {"empty clock", 1, 0, 0, 32767, 0, 0, 350, 0.0, 100, 0},
      {"3 to go divides by 4", 1, 100, 0, 3, 0, 0, 2500, 10000.0, 100, 0},
      {"4 to go divides by 5", 1, 100, 0, 4, 0, 0, 2000, 10000.0, 100, 0},
      {"negative moves to go divide by 4", 1, 100, 0, -5, 0, 0, 2500, 10000.0, 100, 0},
      {"truncating division", 1, 301, 0, 6, 0, 0, 4300, 30100.0, 100, 0},
      {"negative increment goes below the floor", 1, 10, -1, 2, 0, 0, 250, 1000.0, 100, 0},
      {"fixed depth ignores the clock", 2, 5, 9, 10, 7, 0, 16777216, 16777216.0, 7, 0},
      {"no limit", 0, 300, 2, 40, 7, 0, 16777216, 16777216.0, 100, 0},
      {"analysis without limit", 0, 0, 0, 0, 0, 2, 16777216, 16777216.0, 100, 1},
      {"analysis code other than 2", 0, 0, 0, 0, 0, 1, 16777216, 16777216.0, 100, 0},
      {"clock with analysis", 1, 300, 0, 32767, 0, 2, 1200, 30000.0, 100, 1},
      // Beyond 32 bits the centiseconds wrap, as in the host's arithmetic.
      {"huge clock", 1, 30000000, 0, 32767, 0, 0, 350, 3000000000.0, 100, 0},
      {"huge increment", 1, 300, 30000000, 32767, 0, 0, 1200 - 1294967296, 30000.0, 100, 0},
  };
  for (const ClockCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> record = Record(c);
    const SearchLimits limits = ImportTimeControl(record.data());
    EXPECT_EQ(limits.timeBudget, c.budget);
    // The double does not wrap: the huge clock stays 3000000000.0 here although its budget drops
    // to the floor.
    EXPECT_DOUBLE_EQ(limits.clockRemaining, c.clock);
    // Mode 0 ignores a stored depth of 7 and keeps 100.
    EXPECT_EQ(limits.maxDepth, c.maxDepth);
    EXPECT_EQ(limits.analysisMode, c.analysisMode != 0);
  }
}

} // namespace
