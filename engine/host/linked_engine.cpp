#include "host/linked_engine.h"

#include "host/session.h"
#include "search/run_search.h"

void SetSearchOptions(const SearchOptions& options) {
  Engine.toolOptions = options;
  Engine.toolOptionsSet = true;
}

void SetLineReport(void (*line)(void*, int, int, const Move*, int, int), void* context) {
  Engine.lineReports.context = context;
  Engine.lineReports.line = line;
}

SearchStatistics ReadSearchStatistics() {
  return ReadStatistics(Engine.worker, Engine.helpers, Engine.tables);
}
