// Helper workers for a search on more than one thread (Lazy SMP): each
// searches the same root on a thread of its own and shares only the
// transposition table with the main worker, which alone decides and reports.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

#include "search/game.h"
#include "search/hash_tables.h"
#include "search/limits.h"
#include "search/search_options.h"
#include "search/search_state.h"

// One helper: its worker, its tables (the shared transposition table as the
// main worker's search sees it, and a pawn table of its own) and its thread.
struct HelperWorker {
  SearchWorker worker;
  HashTables tables;
  PublishedCounts counts;
  std::thread thread;
};

struct HelperWorkers {
  int count = 0;
  HelperWorker* helpers = nullptr;
  // What every helper of the search in progress reads: its own stop flag,
  // raised once the main worker has returned, its limits and root options.
  std::atomic<int> stop{0};
  SearchLimits limits{};
  SearchOptions options{};
  // Under a node limit, the nodes of every worker of the search in progress
  // as each has added them at its polls.
  std::atomic<uint64_t> nodes{0};
  // The Modern search's tables of the main worker and every helper, taken
  // at the first Modern search (and again for more threads). Like the
  // worker's own storage they outlast FreeHelpers, so that what the Modern
  // search has learnt carries over as Classic's killers do.
  ModernTables* modernTables = nullptr;
  int modernTableCount = 0;
};

// Makes `count` helpers ready, with pawn tables like the main one's; done
// before a search, never during one. Fewer when the memory is not there.
void PrepareHelpers(HelperWorkers& helpers, int count, const HashTables& tables);
void FreeHelpers(HelperWorkers& helpers);
// Hands Modern tables to the main worker and every helper prepared, before a
// Modern search; false when the memory is not there.
bool PrepareModernTables(HelperWorkers& helpers, SearchWorker& main);
// Releases them, for an owner that goes away.
void FreeModernTables(HelperWorkers& helpers);
// Sets the helpers searching the game with the main worker's transposition
// table, before the main worker's search starts: the game must stay as it is
// until StopHelpers, which ends them and returns once every helper has.
void StartHelpers(HelperWorkers& helpers, const HashTables& tables, const Game& game,
                  const SearchLimits& limits, const SearchOptions& options);
void StopHelpers(HelperWorkers& helpers);
// The nodes the helpers have searched in this search so far, from any thread.
uint64_t HelperNodes(const HelperWorkers& helpers);
uint64_t HelperTbHits(const HelperWorkers& helpers);
// The deepest ply any helper has reached in this search.
int HelperSelDepth(const HelperWorkers& helpers);
