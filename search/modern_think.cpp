/*
 * Passes its arguments on to ThinkMultiPv unchanged and returns that result as its own.
 */
#include "search/modern_think.h"

#include "search/multi_pv.h"

int ThinkModern(SearchWorker& worker, HashTables& tables, const Game& game,
                const SearchLimits& limits, const SearchReports& reports,
                const SearchOptions& options) {
  return ThinkMultiPv(worker, tables, game, limits, reports, options);
}
