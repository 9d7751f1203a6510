// Retrograde solution of one table by distance levels, in two bytes per
// position of the table's dense enumeration: the smaller tables that its
// captures and promotions lead to are read as the engine stores them, and the
// result is written as the engine's two halves.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tbgen/table.h"

class TbGenWorkerPool;

// The stored bytes of one half of a table, shared by the tables that read it.
using TbGenHalf = std::shared_ptr<const std::vector<int8_t>>;

struct TbGenSolveHooks {
  // Half s of the smaller table `name`; null with a message in error when it
  // cannot be had.
  std::function<TbGenHalf(const std::string& name, int s, std::string& error)> subHalf;
  // Each half of the table as it is done (127 where no legal position
  // lands); false with a message in error stops the table.
  std::function<bool(int s, std::vector<int8_t>& bytes, std::string& error)> half;
  std::function<void(double fraction)> progress; // called from any of the pool's threads
  std::function<void(int64_t bytes)> memory;     // taken (> 0) and given back (< 0)
};

// Solves `table` (parsed by TbGenParseTable) and fills its summary. The
// engine's index tables must be built (TbBuildIndexTables).
bool TbGenSolve(TbGenTable& table, TbGenWorkerPool& pool, const TbGenSolveHooks& hooks,
                std::string& error);

// The halves of smaller tables that the moves of side s read: (name, half).
std::vector<std::pair<std::string, int>> TbGenExitHalves(const TbGenTable& table, int s);
// The memory of the table's own work: two bytes per position and side, and
// room for its positions with en-passant rights.
uint64_t TbGenWorkBytes(const TbGenTable& table);
