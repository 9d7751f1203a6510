#include "search/begin_search.h"

#include <algorithm>
#include <cstring>

#include "board/hash_keys.h"
#include "egtb/tb_adapter.h"
#include "search/time_control.h"

namespace {

constexpr int MaxGeneration = 100;

// Resumes shallower when the game went the way the last variation predicted.
int ChooseStartDepth(const SearchWorker& w, Move lastMove) {
  const Move* pv = w.pvTable[0];
  int depth = 1;
  if (pv[0] != 0 && pv[0] == lastMove)
    depth = w.lastCompletedDepth - 1;
  else if (pv[1] != 0 && pv[1] == lastMove)
    depth = w.lastCompletedDepth - 2;
  return depth < 1 ? 1 : depth;
}

// Without a node limit the worker reads the limits' stop; with one, its own
// (see SearchWorker::budgetStop).
void SetNodeBudget(SearchWorker& w, const SearchLimits& limits) {
  w.limitsStop = limits.stop;
  w.nodesAdded = 0;
  if (limits.nodeLimit == 0) {
    w.nodeBudget = NoNodeBudget;
    w.stop = limits.stop;
    return;
  }
  w.nodeBudget = static_cast<int64_t>(std::min<uint64_t>(limits.nodeLimit, NoNodeBudget));
  w.budgetStop.store(0, std::memory_order_relaxed);
  w.stop = &w.budgetStop;
}

} // namespace

Position BeginSearch(SearchWorker& w, HashTables& tables, const Game& game,
                     const SearchLimits& limits, const SearchReports& reports) {
  TranspositionTable& tt = tables.transpositionTable;
  w.transpositionTable = &tt;
  w.eval.pawnTable = &tables.pawnTable;
  w.limits = &limits;
  w.reports = reports;
  SetNodeBudget(w, limits);
  std::copy(std::begin(game.gameKeys), std::end(game.gameKeys), w.gameKeys);
  w.gameLength = game.gameLength;

  Position root = game.rootPosition;
  w.startDepth = ChooseStartDepth(w, root.lastMove);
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
  root.key ^= StageKeys[w.eval.gameStage];
  w.lastCompletedDepth = 1;
  std::memset(w.ordering.historyTable, 0, sizeof w.ordering.historyTable);
  return root;
}
