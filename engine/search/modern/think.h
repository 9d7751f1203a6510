// The Modern search style: a search of today over the same board, evaluation
// terms, tablebases, clock and stop as the Classic one, in files of its own.
#pragma once

#include "search/game.h"
#include "search/hash_tables.h"
#include "search/limits.h"
#include "search/root_policy.h"
#include "search/search_state.h"

// Like ThinkClassic, for the Modern search: the policy's lines over its root
// moves, reported unless the policy is a helper's.
int ThinkModern(SearchWorker& worker, HashTables& tables, const Game& game,
                const SearchLimits& limits, const SearchReports& reports, const RootPolicy& policy);
