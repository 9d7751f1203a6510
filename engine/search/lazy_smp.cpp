#include "search/lazy_smp.h"

#include <algorithm>
#include <new>
#include <system_error>

#include "eval/pawn_table.h"
#include "search/classic/multi_pv.h"
#include "search/classic/search.h"
#include "search/classic/think.h"
#include "search/modern/think.h"
#include "search/scores.h"

namespace {

// Which iterations a helper leaves out: helper n (from 1) searches depth d
// unless ((d + SkipPhase[k]) / SkipSize[k]) is odd, k = (n - 1) mod 20. Two
// helpers search alternate depths, more search runs of two, three or four
// depths at staggered places, so that at any time the threads are spread over
// the next few depths and fill the table for the main worker ahead of it.
constexpr int SkipSize[20] = {1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4};
constexpr int SkipPhase[20] = {0, 1, 0, 1, 2, 3, 0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5, 6, 7};

bool SkipsDepth(int helper, int depth) {
  const int k = (helper - 1) % 20;
  return ((depth + SkipPhase[k]) / SkipSize[k]) % 2 != 0;
}

// The helpers' reports only publish their counts.
void PublishOnDepth(void*, int) {}
void PublishOnMove(void* context, Move, int, int) {
  PublishCounts(static_cast<HelperWorker*>(context)->worker);
}
void PublishOnPv(void* context, const Move*, int, int) {
  PublishCounts(static_cast<HelperWorker*>(context)->worker);
}

// Moves the worker's counts of the iteration that ended into the published
// record's totals, so that no count of a long search overflows.
void SetCountsAside(SearchWorker& w) {
  w.published->nodesSetAside += static_cast<uint32_t>(w.nodeCount);
  w.published->tbHitsSetAside += static_cast<uint32_t>(w.tbHits);
  w.nodeCount = 0;
  w.tbHits = 0;
}

// One iteration inside an aspiration window around the last score, widened
// on a failure as the main worker widens it.
int HelperIteration(SearchWorker& w, bool first) {
  OpenRootWindow(w, first, w.prevIterationScore);
  for (int allowance = ReSearches;; --allowance) {
    const int score = Search(w, w.rootAlpha, w.rootBeta, RootDepth(w.iterationDepth), 0);
    if (!WidenRootWindow(w, score, allowance)) return score;
  }
}

// The Classic search of a helper: the main worker's set-up (which ages the
// helper's copy of the table record as the main worker ages its own, so both
// store with one generation), then iterative deepening over the depths the
// helper does not skip, until the stop or the depth limit. It plants no
// variation: the table's root entries are the main worker's to steer.
void ThinkAsHelper(HelperWorker& h, int number, const Game& game, const SearchLimits& limits,
                   const SearchReports& reports) {
  SearchWorker& w = h.worker;
  const Position root = BeginSearch(w, h.tables, game, limits, reports);
  bool first = true;
  const int lastDepth = std::min(MaxIterationDepth, limits.maxDepth);
  for (int depth = 1; depth <= lastDepth && !StopSeen(w); ++depth) {
    if (SkipsDepth(number, depth)) continue;
    SetCountsAside(w);
    w.iterationDepth = depth;
    w.plyStack[0] = root;
    w.nodeCount += 1;
    const int score = HelperIteration(w, first);
    if (score == TimeoutScore) break;
    first = false;
    w.prevIterationScore = score;
    w.lastCompletedDepth = depth;
    if ((score > DecisiveScore || score < -DecisiveScore) && depth > 2) break;
  }
}

void RunHelper(HelperWorkers& helpers, int index, const Game& game) {
  HelperWorker& h = helpers.helpers[index];
  const SearchReports reports{&h, PublishOnDepth, PublishOnMove, PublishOnPv, nullptr};
  const SearchOptions& options = helpers.options;
  if (options.style == SearchStyle::Modern)
    ThinkModern(h.worker, h.tables, game, helpers.limits, reports, options);
  else if (RestrictsRoot(options))
    ThinkMultiPv(h.worker, h.tables, game, helpers.limits, reports, options);
  else
    ThinkAsHelper(h, index + 1, game, helpers.limits, reports);
  PublishCounts(h.worker);
}

} // namespace

void PrepareHelpers(HelperWorkers& helpers, int count, const HashTables& tables) {
  count = std::clamp(count, 0, MaxSearchThreads - 1);
  const uint32_t pawnEntries = tables.pawnTable.entryCount;
  if (count == helpers.count &&
      (count == 0 || helpers.helpers[0].tables.pawnTable.entryCount == pawnEntries))
    return;
  FreeHelpers(helpers);
  if (count == 0) return;
  // Value-initialised: the workers' fixed storage starts zeroed, as the main
  // worker's does.
  helpers.helpers = new (std::nothrow) HelperWorker[count]();
  if (helpers.helpers == nullptr) return;
  int ready = 0;
  while (ready < count && AllocPawnTable(helpers.helpers[ready].tables.pawnTable, pawnEntries))
    ready += 1;
  helpers.count = ready;
}

void FreeHelpers(HelperWorkers& helpers) {
  // The transposition table is the main worker's: only the pawn tables go.
  for (int i = 0; i < helpers.count; ++i) FreePawnTable(helpers.helpers[i].tables.pawnTable);
  delete[] helpers.helpers;
  helpers.helpers = nullptr;
  helpers.count = 0;
}

void StartHelpers(HelperWorkers& helpers, const HashTables& tables, const Game& game,
                  const SearchLimits& limits, const SearchOptions& options) {
  helpers.stop.store(0, std::memory_order_relaxed);
  helpers.limits = SearchLimits{};
  helpers.limits.maxDepth = limits.maxDepth;
  helpers.limits.analysisMode = true;
  helpers.limits.stop = &helpers.stop;
  helpers.options = options;
  helpers.options.multiPv = 1;
  for (int i = 0; i < helpers.count; ++i) {
    HelperWorker& h = helpers.helpers[i];
    // Taken before the main worker's search starts its generation.
    h.tables.transpositionTable = tables.transpositionTable;
    h.counts.nodes.store(0, std::memory_order_relaxed);
    h.counts.tbHits.store(0, std::memory_order_relaxed);
    h.counts.nodesSetAside = 0;
    h.counts.tbHitsSetAside = 0;
    h.worker.published = &h.counts;
    // Should the system refuse a thread, the search goes on with those started.
    try {
      h.thread = std::thread(RunHelper, std::ref(helpers), i, std::cref(game));
    } catch (const std::system_error&) {
      break;
    }
  }
}

void StopHelpers(HelperWorkers& helpers) {
  helpers.stop.store(1, std::memory_order_relaxed);
  for (int i = 0; i < helpers.count; ++i)
    if (helpers.helpers[i].thread.joinable()) helpers.helpers[i].thread.join();
}

uint64_t HelperNodes(const HelperWorkers& helpers) {
  uint64_t sum = 0;
  for (int i = 0; i < helpers.count; ++i)
    sum += helpers.helpers[i].counts.nodes.load(std::memory_order_relaxed);
  return sum;
}

uint64_t HelperTbHits(const HelperWorkers& helpers) {
  uint64_t sum = 0;
  for (int i = 0; i < helpers.count; ++i)
    sum += helpers.helpers[i].counts.tbHits.load(std::memory_order_relaxed);
  return sum;
}
