// The Classic search of more than one line, or of some root moves only: a
// root of its own over the Classic search of each root move, so that the
// search the host plays stays untouched.
#pragma once

#include "search/game.h"
#include "search/hash_tables.h"
#include "search/limits.h"
#include "search/search_options.h"
#include "search/search_state.h"

// Like Think, for options.multiPv lines over options.searchMoves (every legal
// move when there are none); returns the best line's first move.
int ThinkMultiPv(SearchWorker& worker, HashTables& tables, const Game& game,
                 const SearchLimits& limits, const SearchReports& reports,
                 const SearchOptions& options);
