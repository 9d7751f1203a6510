// The Modern search's nodes: a principal-variation search with the pruning
// and reductions of today, and its quiescence search.
#pragma once

#include <algorithm>

#include "eval/evaluate.h"
#include "eval/network_accumulator.h"
#include "search/depth.h"
#include "search/modern/tables.h"
#include "search/search_state.h"

// Scores at or beyond this are mates, tablebase results or the table's
// bounds for them (its limit is 32000): no margin is taken against them.
constexpr int ModernDecisive = 30000;
// The network's value is kept within this: any file's weights stay clear of
// the decisive scores, which the pruning treats apart.
constexpr int NetworkEvalLimit = 20000;

static_assert(MaxPly <= NetworkPlies, "the network's stack holds an accumulator per ply");

// The one door from the Modern search to the evaluation of plyStack[ply]:
// the network's value alone when the search has one, else the same terms as
// Classic's with the Modern weights, tuned on Korvane's own games (alpha
// and beta decide only the terms' lazy exit).
inline int ModernEvaluate(const SearchWorker& w, int ply, int alpha, int beta) {
  ModernTables& m = *w.modern;
  const Position& pos = w.plyStack[ply];
  if (m.network == nullptr) return EvaluateModern(w.eval, pos, alpha, beta);
  const int v = EvaluateNetwork(*m.network, m.networkStack, ply, pos.sideToMove);
  return std::clamp(v, -NetworkEvalLimit, NetworkEvalLimit);
}

// The accumulators follow `move`, just made from plyStack[ply] into
// plyStack[ply + 1]; a null move, the same men with the other side to move.
inline void FollowMove(const SearchWorker& w, int ply, Move move) {
  ModernTables& m = *w.modern;
  if (m.network != nullptr) PushMove(m.networkStack, ply + 1, w.plyStack[ply], move);
}
inline void FollowNullMove(const SearchWorker& w, int ply) {
  ModernTables& m = *w.modern;
  if (m.network != nullptr) PushNullMove(m.networkStack, ply + 1);
}

// Searches the worker's plyStack[ply] (ply > 0) to `depth` plies: a fail-soft
// score from the side to move's view. Once w.modern->aborted is raised the
// result means nothing and every caller returns at once.
int ModernSearch(SearchWorker& w, int alpha, int beta, DepthPlies depth, int ply, bool cutNode);
// The capture search below the main one; plyStack[ply] in check searches its
// evasions.
int ModernQuiesce(SearchWorker& w, int alpha, int beta, int ply);

// Clears the killers and halves the histories before a search.
void AgeModernTables(ModernTables& tables);
// Rewards the move that cut off at `ply` and penalises the quiet moves tried
// before it.
void UpdateQuietHistory(SearchWorker& w, int ply, Move best, const Move* tried, int triedCount,
                        int depth);
// A quiet move's ordering score at `ply` from the histories.
int QuietHistory(const SearchWorker& w, int ply, Move move);
// The PieceTo index of a move about to be played in pos.
inline int PieceToOf(const Position& pos, Move move) {
  const BoardSquare mover = pos.board[MoveFrom(move)];
  return PieceCode(mover.kind, mover.side) * 64 + MoveTo(move);
}
