/*
 * Records the requested helper count and starts no threads; both totals are 0, so adding them
 * changes nothing.
 */
#include "search/lazy_smp.h"

void PrepareHelpers(HelperWorkers& helpers, int count, const HashTables&) {
  helpers.count = count;
}

void FreeHelpers(HelperWorkers& helpers) {
  helpers.count = 0;
}

void StartHelpers(HelperWorkers&, HashTables&, const Game&, const SearchOptions&) {}

void StopHelpers(HelperWorkers&) {}

uint64_t HelperNodes(const HelperWorkers&) {
  return 0;
}

uint64_t HelperTbHits(const HelperWorkers&) {
  return 0;
}
