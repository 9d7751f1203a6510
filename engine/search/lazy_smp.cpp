#include "search/lazy_smp.h"

#include <algorithm>
#include <new>
#include <system_error>

#include "platform/table_memory.h"
#include "platform/thread_priority.h"
#include "search/modern/tables.h"
#include "search/root_policy.h"
#include "search/style_dispatch.h"

namespace {

// A helper reports nothing: its counts reach the main worker through the
// published record, at every clock poll and when it ends.
void NoDepth(void*, int) {}
void NoMove(void*, Move, int, int) {}
void NoPv(void*, const Move*, int, int) {}

void RunHelper(HelperWorkers& helpers, int index, const Game& game) {
  HelperWorker& h = helpers.helpers[index];
  const SearchReports reports{&h, NoDepth, NoMove, NoPv, nullptr};
  const SearchOptions& options = helpers.options;
  SearchInStyle(h.worker, h.tables, game, helpers.limits, reports, options.style,
                HelperRootPolicy(options, index + 1));
  PublishCounts(h.worker);
}

// A helper's thread: each search after search number `done` that it is
// woken for, until the helpers end. With more threads than the processors
// run at once, the helpers take the processors only when the main worker and
// its owner's threads do not want them: else, woken together, they would
// hold the processors for up to a second before the main worker or the
// thread that stops the search had a turn.
void HelperLoop(HelperWorkers& helpers, int index, int done, bool background) {
  if (background) LowerThisThreadPriority();
  HelperSync& sync = *helpers.sync;
  for (;;) {
    const Game* game;
    {
      std::unique_lock lock(sync.mutex);
      sync.wake.wait(lock, [&] { return sync.quit || sync.search != done; });
      if (sync.quit) return;
      done = sync.search;
      game = helpers.game;
    }
    RunHelper(helpers, index, *game);
    std::lock_guard lock(sync.mutex);
    if (--sync.searching == 0) sync.parked.notify_all();
  }
}

// Ends the helpers' threads, then frees the helpers. The transposition table
// is the main worker's: only the pawn tables go.
void ReleaseHelperWorkers(HelperWorkers& helpers) {
  if (helpers.sync != nullptr) {
    {
      std::lock_guard lock(helpers.sync->mutex);
      helpers.sync->quit = true;
    }
    helpers.sync->wake.notify_all();
  }
  for (int i = 0; i < helpers.count; ++i)
    if (helpers.helpers[i].thread.joinable()) helpers.helpers[i].thread.join();
  delete helpers.sync;
  helpers.sync = nullptr;
  FreeTableMemory(helpers.pawnEntries);
  helpers.pawnEntries = nullptr;
  delete[] helpers.helpers;
  helpers.helpers = nullptr;
  helpers.count = 0;
}

} // namespace

void PrepareHelpers(HelperWorkers& helpers, int count, const HashTables& tables) {
  count = std::clamp(count, 0, MaxSearchThreads - 1);
  const uint32_t pawnEntries = std::min(tables.pawnTable.entryCount, HelperPawnEntries);
  if (count == helpers.count &&
      (count == 0 || helpers.helpers[0].tables.pawnTable.entryCount == pawnEntries))
    return;
  ReleaseHelperWorkers(helpers);
  if (count == 0) return;
  // Value-initialised: the workers' fixed storage starts zeroed, as the main
  // worker's does; so does the table memory.
  helpers.helpers = new (std::nothrow) HelperWorker[count]();
  helpers.sync = new (std::nothrow) HelperSync;
  helpers.pawnEntries = static_cast<PawnHashEntry*>(
      AllocTableMemory(sizeof(PawnHashEntry) * pawnEntries * static_cast<size_t>(count)));
  if (helpers.helpers == nullptr || helpers.sync == nullptr || helpers.pawnEntries == nullptr) {
    ReleaseHelperWorkers(helpers);
    return;
  }
  const unsigned processors = std::thread::hardware_concurrency(); // 0: not known
  const bool background = processors != 0 && static_cast<unsigned>(count) + 1 > processors;
  int ready = 0;
  for (; ready < count; ++ready) {
    helpers.helpers[ready].tables.pawnTable = {helpers.pawnEntries + pawnEntries * ready,
                                               pawnEntries};
    // Should the system refuse a thread, the search goes on with those started.
    try {
      helpers.helpers[ready].thread =
          std::thread(HelperLoop, std::ref(helpers), ready, helpers.sync->search, background);
    } catch (const std::system_error&) {
      break;
    }
  }
  helpers.count = ready;
}

void FreeHelpers(HelperWorkers& helpers) {
  ReleaseHelperWorkers(helpers);
}

void FreeModernTables(HelperWorkers& helpers) {
  delete[] helpers.modernTables;
  helpers.modernTables = nullptr;
  helpers.modernTableCount = 0;
}

bool PrepareModernTables(HelperWorkers& helpers, SearchWorker& main) {
  const int needed = helpers.count + 1;
  if (helpers.modernTableCount < needed) {
    delete[] helpers.modernTables;
    // Value-initialised: the histories start at zero.
    helpers.modernTables = new (std::nothrow) ModernTables[needed]();
    helpers.modernTableCount = helpers.modernTables != nullptr ? needed : 0;
    if (helpers.modernTables == nullptr) return false;
  }
  main.modern = &helpers.modernTables[0];
  for (int i = 0; i < helpers.count; ++i)
    helpers.helpers[i].worker.modern = &helpers.modernTables[i + 1];
  return true;
}

uint64_t HelperBytes(uint32_t mainPawnEntries) {
  return sizeof(HelperWorker) +
         sizeof(PawnHashEntry) * uint64_t{std::min(mainPawnEntries, HelperPawnEntries)};
}

uint64_t ModernTablesBytes() {
  return sizeof(ModernTables);
}

namespace {

void ForgetWorker(SearchWorker& w) {
  w.ordering = OrderingTables{};
  std::fill(&w.pvTable[0][0], &w.pvTable[0][0] + sizeof(w.pvTable) / sizeof(Move), Move{0});
  w.lastCompletedDepth = 1;
  w.prevIterationScore = 0;
}

} // namespace

void ForgetSearches(SearchWorker& main, HelperWorkers& helpers) {
  ForgetWorker(main);
  for (int i = 0; i < helpers.count; ++i) ForgetWorker(helpers.helpers[i].worker);
  // Value-initialised in place: the histories start at zero again.
  for (int i = 0; i < helpers.modernTableCount; ++i) new (&helpers.modernTables[i]) ModernTables();
}

void StartHelpers(HelperWorkers& helpers, const HashTables& tables, const Game& game,
                  const SearchLimits& limits, const SearchOptions& options) {
  helpers.stop.store(0, std::memory_order_relaxed);
  helpers.limits = SearchLimits{};
  helpers.limits.maxDepth = limits.maxDepth;
  helpers.limits.nodeLimit = limits.nodeLimit;
  helpers.limits.analysisMode = true;
  helpers.limits.stop = &helpers.stop;
  helpers.options = options;
  helpers.nodes.store(0, std::memory_order_relaxed);
  for (int i = 0; i < helpers.count; ++i) {
    HelperWorker& h = helpers.helpers[i];
    // Taken before the main worker's search starts its generation.
    h.tables.transpositionTable = tables.transpositionTable;
    h.counts.nodes.store(0, std::memory_order_relaxed);
    h.counts.tbHits.store(0, std::memory_order_relaxed);
    h.counts.selDepth.store(0, std::memory_order_relaxed);
    h.counts.nodesSetAside = 0;
    h.counts.tbHitsSetAside = 0;
    h.worker.searchNodes = &helpers.nodes;
    h.worker.published = &h.counts;
    // The search's own stop reaches the helpers at their polls, so that they
    // leave the processor to the main worker at once.
    h.worker.searchStop = limits.stop;
  }
  HelperSync& sync = *helpers.sync;
  {
    std::lock_guard lock(sync.mutex);
    helpers.game = &game;
    sync.searching = helpers.count;
    sync.search += 1;
  }
  sync.wake.notify_all();
}

void StopHelpers(HelperWorkers& helpers) {
  helpers.stop.store(1, std::memory_order_relaxed);
  HelperSync& sync = *helpers.sync;
  std::unique_lock lock(sync.mutex);
  sync.parked.wait(lock, [&] { return sync.searching == 0; });
}

uint64_t HelperNodes(const HelperWorkers& helpers) {
  uint64_t sum = 0;
  for (int i = 0; i < helpers.count; ++i)
    sum += helpers.helpers[i].counts.nodes.load(std::memory_order_relaxed);
  return sum;
}

int HelperSelDepth(const HelperWorkers& helpers) {
  int deepest = 0;
  for (int i = 0; i < helpers.count; ++i)
    deepest = std::max(deepest, helpers.helpers[i].counts.selDepth.load(std::memory_order_relaxed));
  return deepest;
}

uint64_t HelperTbHits(const HelperWorkers& helpers) {
  uint64_t sum = 0;
  for (int i = 0; i < helpers.count; ++i)
    sum += helpers.helpers[i].counts.tbHits.load(std::memory_order_relaxed);
  return sum;
}
