// A generation run: the tables asked for and every smaller table they need,
// made in dependency order into one directory. Tables whose files are whole
// are skipped, so an interrupted run is finished by running it again; tables
// that do not wait on each other are made side by side as far as the memory
// allows, all on one pool of threads.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tbgen/table.h"

struct TbGenTableReport {
  std::string name;
  bool skipped = false; // whole before the run
  TbGenSummary summary;
  uint64_t plainBytes = 0, compressedBytes = 0; // both halves, as written
};

struct TbGenRunProgress {
  std::vector<std::pair<std::string, double>> running; // table, fraction done
  int tablesDone = 0, tablesTotal = 0;
  double secondsLeft = -1; // the whole run's, < 0 while unknown
};

struct TbGenRunOptions {
  std::vector<std::string> names; // catalogue names; what they need is added
  std::string out;                // directory of the files ("" the current one)
  int threads = 1;
  uint64_t memoryBytes = 0;      // the most the whole run may hold at once
  bool compress = false;         // write and check each half's .emd as well
  bool dropUncompressed = false; // then remove plain halves no later table needs
  std::function<void(const TbGenRunProgress&)> progress; // about twice a second
  std::function<void(const TbGenTableReport&)> finished; // once per table, in turn
};

// The tables of `names` and everything they need, each after the tables it
// reads; empty when a name is not in the catalogue.
std::vector<std::string> TbGenRunOrder(const std::vector<std::string>& names);
// The most memory the making of one table takes, its smaller tables included.
uint64_t TbGenTableBytes(const std::string& name, bool compress);
// What the tables being made may hold at once under a memory allowance for
// the whole run.
uint64_t TbGenTablesBudget(uint64_t memoryBytes);
// The machine's memory less a margin for the system.
uint64_t TbGenDefaultMemory();
// Runs the plan; "" when every table of it is whole at the end, else what
// went wrong first.
std::string TbGenRun(const TbGenRunOptions& options);
