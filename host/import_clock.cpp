/*
 * Reads the host's clock record into the four globals that limit the search. Each call first
 * restores the defaults, so nothing from the previous move survives a change of mode.
 */
#include "host/import_clock.h"

#include "host/byte_order.h"
#include "host/records.h"

int TimeBudget = NoClockBudget;
double ClockRemaining = NoClockBudget;
int MaxDepth = DefaultMaxDepth;
int AnalysisMode = 0;

namespace {

constexpr int ClockMode = 1;
constexpr int FixedDepthMode = 2;
constexpr int AnalysisCode = 2;
constexpr int RestOfGame = 32767;
constexpr int RestOfGameDivisor = 25;
constexpr int FewMovesDivisor = 4;

// The clock arithmetic is 32-bit; absurd host values wrap instead of
// overflowing.
inline int32_t Wrap32(int64_t value) {
  return static_cast<int32_t>(static_cast<uint32_t>(value));
}

} // namespace

void ImportTimeControl(const uint8_t* record) {
  MaxDepth = DefaultMaxDepth;
  TimeBudget = NoClockBudget;
  ClockRemaining = NoClockBudget;
  const int mode = ReadI16(record, ClockModeOffset);
  if (mode == ClockMode) {
    const int32_t timeLeft = ReadI32(record, ClockTimeLeftOffset);
    const int32_t increment = ReadI32(record, ClockIncrementOffset);
    const int movesToGo = ReadI16(record, ClockMovesToGoOffset);
    // The divisor is at least 4, so the division is never by zero. For 300 seconds and 40 moves to
    // go the base is 30000 / 41 = 731; an increment of 2 seconds makes the budget 931.
    int divisor = FewMovesDivisor;
    if (movesToGo == RestOfGame)
      divisor = RestOfGameDivisor;
    else if (movesToGo >= 4)
      divisor = movesToGo + 1;
    int base = Wrap32(static_cast<int64_t>(timeLeft) * 100) / divisor;
    // The minimum applies to the base alone; the increment is added on top.
    if (base < MinimumBudget) base = MinimumBudget;
    TimeBudget = Wrap32(base + static_cast<int64_t>(increment) * 100);
    ClockRemaining = timeLeft * 100.0;
  } else if (mode == FixedDepthMode) {
    MaxDepth = ReadI16(record, ClockFixedDepthOffset);
  }
  // Read in every mode.
  AnalysisMode = ReadI16(record, ClockAnalysisOffset) == AnalysisCode ? 1 : 0;
}
