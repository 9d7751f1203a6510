/*
 * Turns a record's clock fields into search limits: clock mode sets a time budget, fixed-depth
 * mode a depth, and other modes leave both at their defaults.
 */
#include "host/import_clock.h"

#include "host/byte_order.h"
#include "host/records.h"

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

SearchLimits ImportTimeControl(const uint8_t* record) {
  SearchLimits limits;
  const int mode = ReadI16(record, ClockModeOffset);
  if (mode == ClockMode) {
    const int32_t timeLeft = ReadI32(record, ClockTimeLeftOffset);
    const int32_t increment = ReadI32(record, ClockIncrementOffset);
    const int movesToGo = ReadI16(record, ClockMovesToGoOffset);
    // Fewer than 4 moves to go, zero included, keep this divisor, so the division below never
    // meets zero.
    int divisor = FewMovesDivisor;
    if (movesToGo == RestOfGame)
      divisor = RestOfGameDivisor;
    else if (movesToGo >= 4)
      divisor = movesToGo + 1;
    int base = Wrap32(static_cast<int64_t>(timeLeft) * 100) / divisor;
    // The floor comes before the increment: timeLeft 10 over 25 gives 40, raised to 350, and an
    // increment of 2 makes 550.
    if (base < MinimumBudget) base = MinimumBudget;
    limits.timeBudget = Wrap32(base + static_cast<int64_t>(increment) * 100);
    limits.clockRemaining = timeLeft * 100.0;
  } else if (mode == FixedDepthMode) {
    limits.maxDepth = ReadI16(record, ClockFixedDepthOffset);
  }
  limits.analysisMode = ReadI16(record, ClockAnalysisOffset) == AnalysisCode;
  return limits;
}
