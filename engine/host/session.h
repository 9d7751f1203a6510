// The engine's one instance, owned by the entry points: the host's records,
// the game imported from the host, the limits of its search, the hash tables,
// the search worker, the options of the search (the host's or a tool's) and
// the helper workers, all in fixed storage set up by Eng1 so that a search
// allocates nothing; and the flags that the host may touch from another
// thread during a search.
#pragma once

#include <atomic>
#include <cstdint>

#include "search/game.h"
#include "search/hash_tables.h"
#include "search/lazy_smp.h"
#include "search/limits.h"
#include "search/search_options.h"
#include "search/search_state.h"

struct HostSession {
  uint8_t* pvRecord;
  uint8_t* moveRecord;
  uint8_t* depthRecord;
  uint8_t* nodeRecord;
  uint8_t* settingsRecord;
};

struct EngineInstance {
  HostSession session{};
  int initFlag = 0; // 1 from a successful Eng1 until Eng2
  uint32_t searchStartTicks = 0;
  Game game{};
  SearchLimits limits{};
  HashTables tables{};
  SearchWorker worker{};
  // The host's search: the defaults in the style its configuration file
  // names, read by Eng1 (host/host_settings.h).
  SearchOptions hostOptions{};
  // Set by the tools that link the engine in (host/linked_engine.h); once
  // set, they replace the host's. The host's module never sets them.
  SearchOptions toolOptions{};
  bool toolOptionsSet = false;
  uint64_t nodeLimit = 0; // SearchLimits::nodeLimit of every search
  HelperWorkers helpers{};
  SearchReports lineReports{};
};

extern EngineInstance Engine;
// Written by Eng3/Eng4 callers on other threads while Eng9 runs.
extern std::atomic<int> SearchingFlag;
extern std::atomic<int> StopFlag;

inline bool StopRequested() {
  return StopFlag.load(std::memory_order_relaxed) != 0;
}
