// The set-up every search of the root shares, whatever its style.
#pragma once

#include "board/position.h"
#include "search/game.h"
#include "search/hash_tables.h"
#include "search/limits.h"
#include "search/search_state.h"

// Hands the tables, limits, stop flag, reports and game keys to the worker,
// chooses the start depth, ages the table, resets the counters and history,
// probes the root in the tablebases and starts the clock. Returns the root
// position keyed for the game stage, ready for plyStack[0].
Position BeginSearch(SearchWorker& worker, HashTables& tables, const Game& game,
                     const SearchLimits& limits, const SearchReports& reports);
