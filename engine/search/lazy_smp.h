// Helper workers for a search on more than one thread (Lazy SMP): each
// searches the same root on a thread of its own and shares only the
// transposition table with the main worker, which alone decides and reports.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "search/game.h"
#include "search/hash_tables.h"
#include "search/limits.h"
#include "search/search_options.h"
#include "search/search_state.h"

// One helper: its worker, its tables (the shared transposition table as the
// main worker's search sees it, and a small pawn table of its own) and its
// thread, which lives from PrepareHelpers to FreeHelpers and waits between
// searches.
struct HelperWorker {
  SearchWorker worker;
  HashTables tables;
  PublishedCounts counts;
  std::thread thread;
};

// How the helpers' threads wait for the next search (a new `search` number)
// or for their end, and how many are still on the search in progress. Kept
// with the helpers, so that an owner left standing at the program's end
// destroys nothing a parked thread waits on.
struct HelperSync {
  std::mutex mutex;
  std::condition_variable wake;
  std::condition_variable parked;
  int search = 0;
  int searching = 0;
  bool quit = false;
};

// Most entries of a helper's pawn table: a helper needs no more however
// large the main one is.
constexpr uint32_t HelperPawnEntries = 1u << 14;

struct HelperWorkers {
  int count = 0;
  HelperWorker* helpers = nullptr;
  // Every helper's pawn table, in one piece of table memory: a large page
  // of its own would be most of a helper.
  PawnHashEntry* pawnEntries = nullptr;
  // What every helper of the search in progress reads: its own stop flag,
  // raised once the main worker has returned, its limits, root options and
  // game.
  std::atomic<int> stop{0};
  SearchLimits limits{};
  SearchOptions options{};
  const Game* game = nullptr;
  // Under a node limit, the nodes of every worker of the search in progress
  // as each has added them at its polls.
  std::atomic<uint64_t> nodes{0};
  HelperSync* sync = nullptr;
  // The Modern search's tables of the main worker and every helper, taken
  // at the first Modern search (and again for more threads). Like the
  // worker's own storage they outlast FreeHelpers, so that what the Modern
  // search has learnt carries over as Classic's killers do.
  ModernTables* modernTables = nullptr;
  int modernTableCount = 0;
};

// Makes `count` helpers ready, their threads started and waiting; done
// before a search, never during one, and only when the count changes. Fewer
// when the memory or the threads are not there.
void PrepareHelpers(HelperWorkers& helpers, int count, const HashTables& tables);
void FreeHelpers(HelperWorkers& helpers);
// Hands Modern tables to the main worker and every helper prepared, before a
// Modern search; false when the memory is not there.
bool PrepareModernTables(HelperWorkers& helpers, SearchWorker& main);
// Releases them, for an owner that goes away.
void FreeModernTables(HelperWorkers& helpers);
// What each thread beyond the first takes (its worker and its pawn table,
// beside a main pawn table of `mainPawnEntries`), and what each thread's
// Modern tables take in a Modern search.
uint64_t HelperBytes(uint32_t mainPawnEntries);
uint64_t ModernTablesBytes();
// Forgets what the searches so far taught the workers (killers, history, the
// last line and its depth, Modern's tables), for a new game: its first
// search is then that of a fresh engine.
void ForgetSearches(SearchWorker& main, HelperWorkers& helpers);
// Sets the helpers searching the game with the main worker's transposition
// table, before the main worker's search starts: the game must stay as it is
// until StopHelpers, which ends their search and returns once every helper
// waits again.
void StartHelpers(HelperWorkers& helpers, const HashTables& tables, const Game& game,
                  const SearchLimits& limits, const SearchOptions& options);
void StopHelpers(HelperWorkers& helpers);
// The nodes the helpers have searched in this search so far, from any thread.
uint64_t HelperNodes(const HelperWorkers& helpers);
uint64_t HelperTbHits(const HelperWorkers& helpers);
// The deepest ply any helper has reached in this search.
int HelperSelDepth(const HelperWorkers& helpers);
