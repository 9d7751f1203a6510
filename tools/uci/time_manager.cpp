#include "uci/time_manager.h"

#include <algorithm>
#include <iterator>

namespace {

// A game on a sudden-death clock is assumed to last this many more moves,
// whatever its length so far: the share per move shrinks with the clock.
constexpr int64_t SuddenDeathMovesLeft = 30;
// Far-off controls are planned as if they came after this many moves.
constexpr int64_t MaxMovesToGo = 50;
// The part of the increment spent on the move it comes with.
constexpr int64_t IncrementShareNumerator = 3;
constexpr int64_t IncrementShareDenominator = 4;
// A search may run past its target up to this multiple of it...
constexpr int64_t HardLimitOverTarget = 4;
// ...but never use more than this share of what is left on the clock.
constexpr int64_t HardLimitShareOfClockDenominator = 2;
// No iteration starts after this share of the target (in hundredths), by
// how many iterations in a row the best move has stayed the same: the next
// iteration takes about as long as all before it together, and a move that
// keeps changing deserves more time than one that settled long ago.
constexpr int64_t NewIterationPercent[] = {75, 58, 50, 43};
// Below this depth the search is blind to simple tactics; it takes a few
// milliseconds to reach.
constexpr int MinimumDepth = 5;

} // namespace

MoveTimes PlanMoveTimes(const MoveClock& clock) {
  const int64_t usable = std::max<int64_t>(0, clock.remainingMs - clock.overheadMs);
  const int64_t increment = std::max<int64_t>(0, clock.incrementMs);
  const int64_t movesLeft =
      clock.movesToGo > 0 ? std::min(clock.movesToGo, MaxMovesToGo) : SuddenDeathMovesLeft;
  int64_t target =
      usable / movesLeft + increment * IncrementShareNumerator / IncrementShareDenominator;
  const int64_t hard =
      std::min(target * HardLimitOverTarget, usable / HardLimitShareOfClockDenominator);
  // With one legal move the first iteration is enough.
  if (clock.onlyMove) return MoveTimes{0, hard, 1};
  return MoveTimes{std::min(target, hard), hard, MinimumDepth};
}

bool TooLateForAnotherIteration(const MoveTimes& times, int64_t elapsedMs, int completedDepth,
                                int steadyIterations) {
  constexpr int Last = static_cast<int>(std::size(NewIterationPercent)) - 1;
  const int64_t percent = NewIterationPercent[std::clamp(steadyIterations, 0, Last)];
  return completedDepth >= times.minimumDepth && elapsedMs * 100 >= times.targetMs * percent;
}
