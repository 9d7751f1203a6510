/*
 * Readies a worker for one root search, reading what the previous search left in it before
 * clearing that. The worker keeps pointers to the tables and limits, so both must outlive the
 * search. The game is only read: the root is a copy.
 */
#include "search/begin_search.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "board/hash_keys.h"
#include "egtb/tb_adapter.h"
#include "search/time_control.h"

namespace {

constexpr int MaxGeneration = 100;

// Resumes shallower when the game went the way the last variation predicted.
int ChooseStartDepth(const SearchWorker& w, Move lastMove) {
  const Move* pv = w.pvTable[0];
  int depth = 1;
  // With lastCompletedDepth 9, a match on pv[0] gives 8 and one on pv[1] gives 7; an empty slot
  // never matches.
  if (pv[0] != 0 && pv[0] == lastMove)
    depth = w.lastCompletedDepth - 1;
  else if (pv[1] != 0 && pv[1] == lastMove)
    depth = w.lastCompletedDepth - 2;
  return depth < 1 ? 1 : depth;
}

// The main worker without a node limit reads the limits' stop; any other
// worker its own (see SearchWorker::ownStop).
void ChooseStop(SearchWorker& w, const SearchLimits& limits) {
  w.limitsStop = limits.stop;
  w.nodesAdded = 0;
  w.nodeBudget = limits.nodeLimit == 0
                     ? NoNodeBudget
                     : static_cast<int64_t>(std::min<uint64_t>(limits.nodeLimit, NoNodeBudget));
  w.deferredNodeBudget = NoNodeBudget;
  // Without published, a limit of 5000 waits in deferredNodeBudget while nodeBudget holds
  // NoNodeBudget.
  if (w.published == nullptr) std::swap(w.nodeBudget, w.deferredNodeBudget);
  if (limits.nodeLimit == 0 && w.searchStop == nullptr) {
    w.stop = limits.stop;
    return;
  }
  w.ownStop.store(0, std::memory_order_relaxed);
  w.stop = &w.ownStop;
}

} // namespace

Position BeginSearch(SearchWorker& w, HashTables& tables, const Game& game,
                     const SearchLimits& limits, const SearchReports& reports) {
  TranspositionTable& tt = tables.transpositionTable;
  w.transpositionTable = &tt;
  w.eval.pawnTable = &tables.pawnTable;
  w.limits = &limits;
  w.reports = reports;
  ChooseStop(w, limits);
  std::copy(std::begin(game.gameKeys), std::end(game.gameKeys), w.gameKeys);
  w.gameLength = game.gameLength;

  Position root = game.rootPosition;
  // Must precede the resets of pvTable[0][0] and lastCompletedDepth below, since it reads both.
  w.startDepth = ChooseStartDepth(w, root.lastMove);
  // Keeps the generation within 1 to 101: 100 becomes 101, and the next search takes 101 to 2.
  if (tt.searchGeneration > MaxGeneration || tt.searchGeneration < 0) tt.searchGeneration = 1;
  tt.searchGeneration += 1;
  w.nodeCount = 0;
  w.pollCounter = 0;
  w.selDepth = 0;
  w.tbHits = 0;
  SetGameStage(w.eval, root);
  w.rootTbScore = MenOnBoard(root) <= TbMaxMen ? TbProbePosition(root, 0) : -1;
  w.pvTable[0][0] = 0;
  if (SetTimeLimits(w, limits)) w.startDepth = 1;
  StartSearchClock(w);
  // Needs the stage that SetGameStage has just chosen.
  root.key ^= StageKeys[w.eval.gameStage];
  w.lastCompletedDepth = 1;
  std::memset(w.ordering.historyTable, 0, sizeof w.ordering.historyTable);
  return root;
}
