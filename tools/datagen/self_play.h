// One game of Modern against itself for the training data: from a drawn
// start, a search of a fixed node budget (and, when given, depth) per move,
// until the rules, the tables or adjudication end it. Each quiet position
// searched from the chosen ply on (side to move not in check, best move
// neither a capture nor a promotion, score not a mate) gives a record.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "board/position.h"
#include "datagen/game_end.h"
#include "eval/network.h"
#include "search/hash_tables.h"
#include "search/lazy_smp.h"
#include "search/search_state.h"

struct SelfPlaySettings {
  uint64_t nodes = 5000; // per move; 0: no limit
  int depth = 0;         // the last iteration of each search; 0: no limit
  int hashMb = 16;
  int randomPlies = 8;
  int recordFromPly = 16; // earlier positions are played but not written
  AdjudicationSettings adjudication;
  // The network every search evaluates with, shared by the game threads and
  // left as it is during the run; null: the hand-made terms.
  const Network* network = nullptr;
};

// The engine of one game thread: its worker and tables, cleared before
// every game so that a game depends on its seed alone.
struct SelfPlayEngine {
  std::unique_ptr<SearchWorker> worker;
  HashTables tables{};
  HelperWorkers helpers;
};
void FreeSelfPlayEngine(SelfPlayEngine& engine);

struct SelfPlayGame {
  bool finished = false;        // false: stopped before it ended
  uint8_t result = 0;           // training_data.h
  std::vector<uint8_t> records; // whole records, their result set
};

// Game `number` of the run with seed `seed`: the same pair always plays the
// same game. Searches end early once `stop` is raised, and the game is then
// left unfinished.
SelfPlayGame PlaySelfPlayGame(SelfPlayEngine& engine, const SelfPlaySettings& settings,
                              const std::vector<Position>& openings, uint64_t seed, uint64_t number,
                              const std::atomic<int>& stop);
