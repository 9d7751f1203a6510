#include "search/modern/think.h"

#include <algorithm>
#include <cstdlib>

#include "board/make_move.h"
#include "search/begin_search.h"
#include "search/depth.h"
#include "search/iterations.h"
#include "search/modern/search.h"
#include "search/principal_variation.h"
#include "search/root_moves.h"
#include "search/scores.h"
#include "search/time_control.h"

namespace {

// Past this the plies of a line would leave the worker's ply stack.
constexpr int ModernMaxIteration = MaxPly - 14;
constexpr int AspirationDepth = 4;
constexpr int ModernAspirationWindow = 18;
constexpr int FullWindowDelta = 600;

// The root moves the policy allows, each with no score yet and its move for
// a variation.
void CollectModernRootMoves(ModernTables& m, const Position& root, const RootPolicy& policy) {
  Move moves[MaxMoves];
  m.rootCount = CollectRootMoves(root, policy.searchMoves, policy.searchMoveCount, moves);
  for (int i = 0; i < m.rootCount; ++i) {
    ModernRootMove& r = m.root[i];
    r.move = moves[i];
    r.score = r.previousScore = -MateScore;
    r.pv[0] = moves[i];
    r.pv[1] = 0;
  }
}

void KeepVariation(SearchWorker& w, ModernRootMove& r) {
  const Move* row = w.pvTable[0];
  int k = 0;
  for (; k < ModernPlies && k <= MaxPly && row[k] != 0; ++k) r.pv[k] = row[k];
  r.pv[k] = 0;
}

// The root's moves from `first` on inside (alpha, beta): each settled move
// keeps its score and variation, the others -MateScore so that a stable sort
// leaves them in the last order.
int SearchModernRoot(SearchWorker& w, int alpha, int beta, DepthPlies depth, int first,
                     bool reports) {
  ModernTables& m = *w.modern;
  const Position& root = w.plyStack[0];
  for (int i = first; i < m.rootCount; ++i) m.root[i].score = -MateScore;
  int best = -MateScore;
  for (int i = first; i < m.rootCount; ++i) {
    ModernRootMove& r = m.root[i];
    Position& child = w.plyStack[1];
    CopyPosition(child, root);
    MakeMove(child, r.move);
    if (!CountNode(w)) {
      m.aborted = true;
      return best;
    }
    FollowMove(w, 0, r.move);
    w.pollCounter += 1;
    m.pieceTo[0] = PieceToOf(root, r.move);
    if (reports && depth > CurrentMoveReportDepth)
      w.reports.currentMove(w.reports.context, r.move, i + 1, w.nodeCount);
    const int newDepth = depth - 1 + (child.inCheck ? 1 : 0);
    int v;
    if (i == first) {
      v = -ModernSearch(w, -beta, -alpha, newDepth, 1, false);
    } else {
      v = -ModernSearch(w, -alpha - 1, -alpha, newDepth, 1, true);
      if (!m.aborted && v > alpha && v < beta)
        v = -ModernSearch(w, -beta, -alpha, newDepth, 1, false);
    }
    if (m.aborted) return best;
    if (i == first && depth > RootFailLowDepth && first == 0) ExtendTimeOnRootFailLow(w, v);
    best = std::max(best, v);
    if (v > alpha || i == first) {
      r.score = v;
      UpdatePv(w, 0, r.move);
      KeepVariation(w, r);
    }
    if (v > alpha) {
      if (v >= beta) break;
      alpha = v;
    }
  }
  return best;
}

void SortModernRoot(ModernTables& m, int first, int last) {
  std::stable_sort(
      m.root + first, m.root + last,
      [](const ModernRootMove& a, const ModernRootMove& b) { return a.score > b.score; });
}

// One line of an iteration inside an aspiration window around its last
// score that widens on each failure, up to the full window.
void SearchModernLine(SearchWorker& w, DepthPlies depth, int line, bool reports) {
  ModernTables& m = *w.modern;
  const int previous = m.root[line].previousScore;
  int delta = ModernAspirationWindow;
  int alpha = -MateScore, beta = MateScore;
  if (depth >= AspirationDepth && std::abs(previous) < ModernDecisive) {
    alpha = previous - delta;
    beta = previous + delta;
  }
  for (;;) {
    const int v = SearchModernRoot(w, alpha, beta, depth, line, reports);
    SortModernRoot(m, line, m.rootCount);
    if (m.aborted) return;
    if (v <= alpha && alpha > -MateScore) {
      beta = (alpha + beta) / 2;
      alpha = std::max(v - delta, -MateScore);
    } else if (v >= beta && beta < MateScore) {
      beta = std::min(v + delta, MateScore);
    } else {
      return;
    }
    delta += delta / 2;
    if (delta > FullWindowDelta) alpha = -MateScore, beta = MateScore;
  }
}

// After an iteration: the lines best first, reported unless the worker is
// a helper, one by one too when the root is restricted.
void ReportModernIteration(SearchWorker& w, int lines, const RootPolicy& policy) {
  ModernTables& m = *w.modern;
  SortModernRoot(m, 0, lines);
  if (!policy.reports) return;
  const ModernRootMove& best = m.root[0];
  w.reports.pv(w.reports.context, best.pv, best.score, w.nodeCount);
  if (!IsWholeRoot(policy) && w.reports.line)
    for (int k = 0; k < lines; ++k)
      w.reports.line(w.reports.context, k, lines, m.root[k].pv, m.root[k].score, w.nodeCount);
}

// The network's accumulators sized for it and refreshed at the root, the
// only full refresh of the search; without their memory the search
// evaluates with the terms.
void PrepareNetwork(ModernTables& m, const Position& root) {
  if (m.network == nullptr) return;
  if (!PrepareNetworkStack(m.networkStack, *m.network)) {
    m.network = nullptr;
    return;
  }
  RefreshAccumulator(*m.network, m.networkStack, 0, root);
}

} // namespace

int ThinkModern(SearchWorker& w, HashTables& tables, const Game& game, const SearchLimits& limits,
                const SearchReports& reports, const RootPolicy& policy) {
  const Position root = BeginSearch(w, tables, game, limits, reports);
  ModernTables& m = *w.modern;
  w.startDepth = 1;
  AgeModernTables(m);
  w.plyStack[0] = root;
  PrepareNetwork(m, root);
  m.staticEval[0] = root.inCheck ? -MateScore : ModernEvaluate(w, 0, -MateScore, MateScore);
  m.pieceTo[0] = 0;
  CollectModernRootMoves(m, root, policy);
  if (m.rootCount == 0) return 0;
  const int lines = std::clamp(policy.lines, 1, m.rootCount);

  for (w.iterationDepth = 1; w.iterationDepth <= ModernMaxIteration; ++w.iterationDepth) {
    if (!StartIteration(w, policy)) break;
    if (w.published != nullptr) SetCountsAside(w);
    w.plyStack[0] = root;
    for (int i = 0; i < m.rootCount; ++i) m.root[i].previousScore = m.root[i].score;
    for (int line = 0; line < lines && !m.aborted; ++line)
      SearchModernLine(w, w.iterationDepth, line, policy.reports);
    if (m.aborted) break;
    ReportModernIteration(w, lines, policy);
    if (CompleteIteration(w, m.root[0].score, lines)) break;
  }
  std::copy(m.root[0].pv, m.root[0].pv + std::min(ModernPlies, MaxPly) + 1, w.pvTable[0]);
  return static_cast<int>(m.root[0].move);
}
