// Helper workers for a search on more than one thread (Lazy SMP): each
// searches the same root on a thread of its own and shares only the
// transposition table with the main worker, which alone decides and reports.
#pragma once

#include <cstdint>

#include "search/game.h"
#include "search/hash_tables.h"
#include "search/limits.h"
#include "search/search_options.h"

struct HelperWorkers {
  int count = 0;
};

// Makes `count` helpers ready, with pawn tables like the main one's; done
// before a search, never during one.
void PrepareHelpers(HelperWorkers& helpers, int count, const HashTables& tables);
void FreeHelpers(HelperWorkers& helpers);
// Sets the helpers searching the game with the main worker's table, and ends
// them; StopHelpers returns once every helper has.
void StartHelpers(HelperWorkers& helpers, HashTables& tables, const Game& game,
                  const SearchOptions& options);
void StopHelpers(HelperWorkers& helpers);
// The nodes the helpers have searched in this search so far, from any thread.
uint64_t HelperNodes(const HelperWorkers& helpers);
uint64_t HelperTbHits(const HelperWorkers& helpers);
