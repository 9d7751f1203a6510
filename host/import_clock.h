// The host's clock fields, turned into the search's time budget, remaining
// clock, depth limit and analysis flag.
#pragma once

#include <cstdint>

extern int TimeBudget;        // centiseconds for this move
extern double ClockRemaining; // centiseconds left on the engine's clock
extern int MaxDepth;          // iteration limit in plies
extern int AnalysisMode;      // 1: search until stopped

constexpr int NoClockBudget = 16777216;
constexpr int DefaultMaxDepth = 100;
constexpr int MinimumBudget = 350;

void ImportTimeControl(const uint8_t* record);
