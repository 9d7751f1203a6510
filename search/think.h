// The search driver: iterative deepening with aspiration windows.
#pragma once

#include "search/game.h"
#include "search/hash_tables.h"
#include "search/limits.h"
#include "search/search_state.h"

// The set-up every search of the root shares: hands the tables, limits, stop
// flag, reports and game keys to the worker, chooses the start depth, ages the
// table, resets the counters and history, probes the root in the tablebases
// and starts the clock. Returns the root position keyed for the game stage,
// ready for plyStack[0].
Position BeginSearch(SearchWorker& worker, HashTables& tables, const Game& game,
                     const SearchLimits& limits, const SearchReports& reports);

// Searches the game's root position with the worker and returns the first move
// of the principal variation, 0 if none. Ends at the depth limit, when the time
// is up, on a decisive score or once the limits' stop flag is seen; reports
// each iteration's depth, the root moves and the variations through `reports`.
int Think(SearchWorker& worker, HashTables& tables, const Game& game, const SearchLimits& limits,
          const SearchReports& reports);
