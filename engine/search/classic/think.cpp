#include "search/classic/think.h"

#include <algorithm>
#include <cstring>

#include "board/hash_keys.h"
#include "board/make_move.h"
#include "egtb/tb_adapter.h"
#include "search/classic/search.h"
#include "search/scores.h"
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

// Plants the variation in the table so that the next iteration tries it first.
void PlantPv(SearchWorker& w, const Position& root) {
  const Move* pv = w.pvTable[0];
  Position scratch = root;
  for (int i = 0; i <= MaxPly && pv[i] != 0; ++i) {
    TtStorePvMove(*w.transpositionTable, scratch.key, static_cast<int>(pv[i]));
    if (!MakeMove(scratch, pv[i])) break;
  }
}

// One iteration: the root search inside an aspiration window that widens at
// most twice; a third failure is accepted as the iteration's score.
int SearchIteration(SearchWorker& w) {
  OpenRootWindow(w, w.iterationDepth == w.startDepth, w.prevIterationScore);
  for (int allowance = ReSearches;; --allowance) {
    const int score = Search(w, w.rootAlpha, w.rootBeta, RootDepth(w.iterationDepth), 0);
    if (!WidenRootWindow(w, score, allowance)) return score;
  }
}

} // namespace

Position BeginSearch(SearchWorker& w, HashTables& tables, const Game& game,
                     const SearchLimits& limits, const SearchReports& reports) {
  TranspositionTable& tt = tables.transpositionTable;
  w.transpositionTable = &tt;
  w.eval.pawnTable = &tables.pawnTable;
  w.limits = &limits;
  w.stop = limits.stop;
  w.reports = reports;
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

int Think(SearchWorker& w, HashTables& tables, const Game& game, const SearchLimits& limits,
          const SearchReports& reports) {
  const Position root = BeginSearch(w, tables, game, limits, reports);

  // A root search that fails low on every move clears the root's entry; should
  // the re-search be cut off before its first move returns, the move of the
  // last accepted iteration stands instead of no move at all.
  Move accepted = 0;
  auto bestMove = [&] { return static_cast<int>(w.pvTable[0][0] ? w.pvTable[0][0] : accepted); };
  for (w.iterationDepth = w.startDepth; w.iterationDepth <= MaxIterationDepth; ++w.iterationDepth) {
    if (w.iterationDepth > limits.maxDepth) return bestMove();
    reports.depth(reports.context, w.iterationDepth);
    if (StopSeen(w)) return bestMove();
    w.plyStack[0] = root;
    w.nodeCount += 1;
    const int score = SearchIteration(w);
    PlantPv(w, root);
    if (score == TimeoutScore) break;
    reports.pv(reports.context, w.pvTable[0], score, w.nodeCount);
    accepted = w.pvTable[0][0];
    w.prevIterationScore = score;
    w.lastCompletedDepth = w.iterationDepth;
    // A forced mate or tablebase result is not deepened further.
    if ((score > DecisiveScore || score < -DecisiveScore) && w.iterationDepth > 2) break;
  }
  return bestMove();
}
