// The search entry: the search a set of options asks for. With the defaults
// it is Classic's Think exactly, the search the host plays; else the chosen
// style with the root policy of the options on the main worker, and helper
// workers beside it on more than one thread.
#pragma once

#include "search/game.h"
#include "search/hash_tables.h"
#include "search/lazy_smp.h"
#include "search/limits.h"
#include "search/search_options.h"
#include "search/search_state.h"

int RunSearch(SearchWorker& main, HelperWorkers& helpers, HashTables& tables, const Game& game,
              const SearchLimits& limits, const SearchReports& reports,
              const SearchOptions& options);

// The figures of the search in progress or just ended; on the searching
// thread (in a report) or after the search.
SearchStatistics ReadStatistics(const SearchWorker& main, const HelperWorkers& helpers,
                                const HashTables& tables);
