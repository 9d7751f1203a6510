#include "host/linked_engine.h"

#include "host/session.h"
#include "search/hash_tables.h"
#include "search/lazy_smp.h"
#include "search/run_search.h"

void SetSearchOptions(const SearchOptions& options) {
  Engine.toolOptions = options;
  Engine.toolOptionsSet = true;
}

void SetNodeLimit(uint64_t nodes) {
  Engine.nodeLimit = nodes;
}

void ResizeHashTables(int megabytes, int threads) {
  SizeHashTables(Engine.tables, megabytes, threads);
}

void EmptyHashTables(int threads) {
  ClearHashTables(Engine.tables, threads);
}

void PrepareSearchThreads(int searchThreads, SearchStyle style) {
  PrepareHelpers(Engine.helpers, searchThreads - 1, Engine.tables);
  if (style == SearchStyle::Modern) PrepareModernTables(Engine.helpers, Engine.worker);
}

void ForgetSearches() {
  ForgetSearches(Engine.worker, Engine.helpers);
}

void SetLineReport(void (*line)(void*, int, int, const Move*, int, int), void* context) {
  Engine.lineReports.context = context;
  Engine.lineReports.line = line;
}

SearchStatistics ReadSearchStatistics() {
  return ReadStatistics(Engine.worker, Engine.helpers, Engine.tables);
}
