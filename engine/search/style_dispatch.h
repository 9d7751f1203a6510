// The one place that chooses a style's driver, for the main worker and for
// every helper alike.
#pragma once

#include "search/game.h"
#include "search/hash_tables.h"
#include "search/limits.h"
#include "search/root_policy.h"
#include "search/search_options.h"
#include "search/search_state.h"

int SearchInStyle(SearchWorker& worker, HashTables& tables, const Game& game,
                  const SearchLimits& limits, const SearchReports& reports, SearchStyle style,
                  const RootPolicy& policy);
