// The Modern search style: a search of today over the same board, evaluation
// terms, tablebases, clock and stop as the Classic one, in files of its own.
#pragma once

#include "search/game.h"
#include "search/hash_tables.h"
#include "search/limits.h"
#include "search/search_options.h"
#include "search/search_state.h"

// Like Think, with the root options (lines and root moves) of `options`.
int ThinkModern(SearchWorker& worker, HashTables& tables, const Game& game,
                const SearchLimits& limits, const SearchReports& reports,
                const SearchOptions& options);
