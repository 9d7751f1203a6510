// One search worker: everything a search writes as it runs. One position, one
// move list and one principal-variation row per ply, the ordering tables, the
// game's keys followed by the current line's, the evaluation's stage tables,
// and the values of the current search and iteration. Fixed storage, so a
// search allocates nothing; the values marked "kept" carry over from one
// search to the next. Workers share only the hash tables.
#pragma once

#include <atomic>
#include <cstdint>

#include "board/movegen.h"
#include "board/position.h"
#include "eval/game_stage.h"
#include "search/game.h"
#include "search/limits.h"
#include "search/scores.h"
#include "search/transposition.h"

constexpr int MaxPly = 60;
constexpr int64_t NoNodeBudget = INT64_MAX;

struct ModernTables;

// A helper worker's counts as other threads read them during a search: the
// atomics are published by the helper, which alone keeps the counts it has
// set aside (those of its finished iterations).
struct PublishedCounts {
  std::atomic<uint64_t> nodes{0};
  std::atomic<uint64_t> tbHits{0};
  std::atomic<int> selDepth{0};
  uint64_t nodesSetAside = 0;
  uint64_t tbHitsSetAside = 0;
};

struct SearchWorker {
  Position plyStack[MaxPly];
  MoveList plyMoveLists[MaxPly + 1];
  Move pvTable[MaxPly + 1][MaxPly + 1];
  OrderingTables ordering;
  HashKey gameKeys[GameKeysSize];
  int gameLength = 1;
  EvalContext eval;

  int iterationDepth = 0;
  int startDepth = 1;
  int lastCompletedDepth = 1; // kept
  int prevIterationScore = 0; // kept
  int rootAlpha = -MateScore;
  int rootBeta = MateScore;
  int nodeCount = 0;
  int rootTbScore = -1;
  // Set when a node at ply 1 took its score from the tablebases.
  bool ply1TbHit = false;
  // For the info lines: the deepest ply reached and the table scores taken.
  int selDepth = 0;
  int tbHits = 0;

  // The time limits of this search and the clock poll, in centiseconds.
  int searchStartTime = 0;
  int timeCeiling = 0;
  int timeLimit = 0;
  int pollInterval = 500;
  uint32_t pollCounter = 0;

  // Handed in by the owner for the length of a search.
  TranspositionTable* transpositionTable = nullptr;
  const SearchLimits* limits = nullptr;
  const std::atomic<int>* stop = nullptr;
  SearchReports reports{};

  // The worker's own stop, which it reads instead of the limits' under a
  // node limit and on a helper: it raises it once its node budget is spent
  // or, at a clock poll, when the limits' stop (or a helper's search stop,
  // the one its owner raised) is up or the nodes of the whole search have
  // reached the limit. The budget is what the worker may still count (its own
  // count is compared with it; a helper's shrinks as it sets counts aside).
  // On more than one thread every worker adds its nodes to the search's sum
  // at its polls.
  int64_t nodeBudget = NoNodeBudget;
  // The main worker's budget waits here while its first iteration runs: that
  // iteration always completes, so that even a tiny limit gives a searched
  // move and a score (on one thread the search then stops at the limit
  // exactly, or after the first iteration if that took more).
  int64_t deferredNodeBudget = NoNodeBudget;
  std::atomic<int> ownStop{0};
  const std::atomic<int>* limitsStop = nullptr;
  const std::atomic<int>* searchStop = nullptr; // set by a helper's owner
  std::atomic<uint64_t>* searchNodes = nullptr;
  uint64_t nodesAdded = 0;

  // The Modern search's own tables (search/modern/tables.h), handed in by
  // the owner for a Modern search only: other workers carry none.
  ModernTables* modern = nullptr;

  // Where a helper worker publishes its counts at each clock poll; null on
  // the main worker.
  PublishedCounts* published = nullptr;
};

inline void PublishCounts(SearchWorker& w) {
  PublishedCounts& p = *w.published;
  p.nodes.store(p.nodesSetAside + static_cast<uint32_t>(w.nodeCount), std::memory_order_relaxed);
  p.tbHits.store(p.tbHitsSetAside + static_cast<uint32_t>(w.tbHits), std::memory_order_relaxed);
  p.selDepth.store(w.selDepth, std::memory_order_relaxed);
}

// Moves a helper's counts of the iteration that ended into the published
// record's totals, so that no count of a long search overflows.
inline void SetCountsAside(SearchWorker& w) {
  w.published->nodesSetAside += static_cast<uint32_t>(w.nodeCount);
  w.published->tbHitsSetAside += static_cast<uint32_t>(w.tbHits);
  if (w.nodeBudget != NoNodeBudget) w.nodeBudget -= w.nodeCount;
  w.nodeCount = 0;
  w.tbHits = 0;
}

// Raises the worker's own stop once its node budget is spent; false.
[[gnu::cold]] [[gnu::noinline]] inline bool SpendNodeBudget(SearchWorker& w) {
  w.ownStop.store(1, std::memory_order_relaxed);
  return false;
}

// Counts a node, unless the worker's node budget is spent: then the worker
// stops as on the limits' stop, and the node is neither counted nor searched.
[[gnu::always_inline]] inline bool CountNode(SearchWorker& w) {
  if (w.nodeCount >= w.nodeBudget) [[unlikely]]
    return SpendNodeBudget(w);
  w.nodeCount += 1;
  return true;
}

inline bool StopSeen(const SearchWorker& w) {
  return w.stop->load(std::memory_order_relaxed) != 0;
}
