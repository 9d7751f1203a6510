// What bounds one search and how the search tells its owner about it: the
// limits record, set before each search, and a table of report callbacks.
#pragma once

#include <atomic>
#include <cstdint>

#include "board/move.h"

constexpr int NoClockBudget = 16777216;
constexpr int DefaultMaxDepth = 100;

struct SearchLimits {
  int maxDepth = DefaultMaxDepth;         // iteration limit in plies
  int timeBudget = NoClockBudget;         // centiseconds for this move
  double clockRemaining = NoClockBudget;  // centiseconds left on the engine's clock
  bool analysisMode = false;              // search until stopped; may be cleared meanwhile
  uint64_t nodeLimit = 0;                 // the search's nodes at most; 0: no limit
  const std::atomic<int>* stop = nullptr; // raised from outside to end the search
};

// Called on the searching thread with `context` as the first argument. The
// owner decides how (and whether) each reaches anyone.
struct SearchReports {
  void* context;
  void (*depth)(void* context, int depth);
  void (*currentMove)(void* context, Move move, int number, int nodes);
  // pv: move words ended by 0.
  void (*pv)(void* context, const Move* pv, int score, int nodes);
  // Searches of more than one line only, and may be null: once an iteration
  // has scored every line, line `index` (0 the best) of `count`, best first.
  void (*line)(void* context, int index, int count, const Move* pv, int score, int nodes) = nullptr;
};
