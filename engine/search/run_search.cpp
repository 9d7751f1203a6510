#include "search/run_search.h"

#include "search/classic/think.h"
#include "search/style_dispatch.h"

int RunSearch(SearchWorker& main, HelperWorkers& helpers, HashTables& tables, const Game& game,
              const SearchLimits& limits, const SearchReports& reports,
              const SearchOptions& options) {
  if (IsHostSearch(options)) {
    // No helper stays allocated, nor reports counts of an earlier search.
    PrepareHelpers(helpers, 0, tables);
    return Think(main, tables, game, limits, reports);
  }
  PrepareHelpers(helpers, options.threads - 1, tables);
  // Without the memory for Modern's tables, the search is Classic's.
  SearchOptions chosen = options;
  if (chosen.style == SearchStyle::Modern && !PrepareModernTables(helpers, main))
    chosen.style = SearchStyle::Classic;
  // The helpers take the table's generation before the main worker moves it on.
  if (helpers.count > 0) StartHelpers(helpers, tables, game, limits, chosen);
  const int move =
      SearchInStyle(main, tables, game, limits, reports, chosen.style, MainRootPolicy(chosen));
  if (helpers.count > 0) StopHelpers(helpers);
  return move;
}

SearchStatistics ReadStatistics(const SearchWorker& main, const HelperWorkers& helpers,
                                const HashTables& tables) {
  SearchStatistics s;
  s.nodes = static_cast<uint64_t>(main.nodeCount) + HelperNodes(helpers);
  s.selDepth = main.selDepth;
  s.tbHits = static_cast<uint64_t>(main.tbHits) + HelperTbHits(helpers);
  s.hashFull = TtHashFull(tables.transpositionTable);
  return s;
}
