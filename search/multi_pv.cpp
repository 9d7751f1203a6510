/*
 * Hands the search to Think, without the options, and returns its result.
 */
#include "search/multi_pv.h"

#include "search/think.h"

int ThinkMultiPv(SearchWorker& worker, HashTables& tables, const Game& game,
                 const SearchLimits& limits, const SearchReports& reports, const SearchOptions&) {
  return Think(worker, tables, game, limits, reports);
}
