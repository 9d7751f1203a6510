// The Classic driver: iterative deepening with aspiration windows over the
// root passes of search/classic/search.h, one driver for every root policy:
// the host's search, several lines, chosen root moves and the helpers.
#pragma once

#include "search/game.h"
#include "search/hash_tables.h"
#include "search/limits.h"
#include "search/root_policy.h"
#include "search/search_state.h"

// Searches the game's root position with the worker as `policy` asks and
// returns the first move of the best line, 0 if none. Ends at the depth
// limit, when the time is up, on a decisive score of a single line or once
// the limits' stop flag is seen; reports each iteration's depth, the root
// moves and the variations through `reports` (the lines too, with several),
// unless the policy is a helper's. Plants the best line in the table after
// each iteration (a helper does not).
int ThinkClassic(SearchWorker& worker, HashTables& tables, const Game& game,
                 const SearchLimits& limits, const SearchReports& reports,
                 const RootPolicy& policy);

// The search the host plays: one line over every root move.
inline int Think(SearchWorker& worker, HashTables& tables, const Game& game,
                 const SearchLimits& limits, const SearchReports& reports) {
  return ThinkClassic(worker, tables, game, limits, reports, RootPolicy{});
}
