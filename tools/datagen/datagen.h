// A run of `korvane datagen`: self-play games on a number of game threads,
// their records appended to the data file game by game in the order of the
// games' numbers, so that a seed gives the same file whatever the number of
// threads. A run goes on from where the file's progress file says the last
// one stopped, and ends at a bound on the file's records or games, or once
// interrupted.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "board/position.h"
#include "datagen/self_play.h"

struct DatagenCounts {
  uint64_t games = 0;   // played to their end and written by this run
  uint64_t records = 0; // written by this run
  uint64_t fileRecords = 0;
  uint64_t results[3] = {}; // of this run's games, by result (training_data.h)
  double seconds = 0;
};

struct DatagenOptions {
  std::string output;
  uint64_t positions = 0; // stop once the file holds this many records; 0: no bound
  uint64_t games = 0;     // stop once the file holds this many games; 0: no bound
  int threads = 1;
  std::optional<uint64_t> seed; // none: the progress file's, else a fresh one
  std::vector<Position> openings;
  // The table directories, separated by "," or ";"; none: those of the
  // configuration file, as the engine finds it.
  std::optional<std::string> tables;
  SelfPlaySettings play;
  // Raised from outside (on Ctrl-C, say) to end the run: the games in
  // progress are dropped, those written stay.
  const std::atomic<int>* interrupt = nullptr;
  double progressSeconds = 5;
  std::function<void(const DatagenCounts&)> progress; // on the calling thread
  std::function<void(const std::string&)> note;       // what resuming repaired
};

struct DatagenResult {
  std::string problem; // "" when the run went as asked
  DatagenCounts counts;
  uint64_t seed = 0;
  uint64_t firstGame = 0; // the number of the run's first game
  bool interrupted = false;
};

DatagenResult RunDatagen(const DatagenOptions& options);
