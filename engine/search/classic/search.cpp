#include "search/classic/search.h"

#include <algorithm>
#include <limits>

#include "board/hash_keys.h"
#include "board/make_move.h"
#include "board/movegen.h"
#include "eval/pawns.h"
#include "search/classic/quiesce.h"
#include "search/depth.h"
#include "search/draws.h"
#include "search/iterations.h"
#include "search/node_tablebases.h"
#include "search/principal_variation.h"
#include "search/scores.h"
#include "search/time_control.h"
#include "search/transposition.h"

namespace {

constexpr int CheckExtension = 48;
constexpr int SingleReplyExtension = 48;
constexpr int RecaptureExtension = 48;
constexpr int ThreatExtension = 48;
constexpr int PawnPushExtension = 48;
constexpr int NullMoveReduction = 128;
constexpr int FutilityDepthLimit = 192;
constexpr int DeepNullDepth = 384; // from here the null move reduces by 192
constexpr int DeepNullMoveReduction = 192;
constexpr int NullMaterialMargin = 100;
constexpr int NullPlyLimit = 57;
constexpr int ExtensionPlyLimit = 57;
constexpr int ShallowFutilityDepth = 128;
constexpr int ShallowFutilityMargin = 50;
constexpr int DeepFutilityMargin = 1000 + 50; // a queen more
constexpr int IidReduction = 128;

// What the steps before the moves return when the node is to be searched on.
constexpr int SearchOn = std::numeric_limits<int>::min();

// A node below the root is full-window when its window holds the root's (seen
// from its side).
inline bool IsFullWindow(const SearchWorker& w, int alpha, int beta, int ply) {
  if ((ply & 1) == 0)
    return alpha <= std::max(w.rootAlpha, -DecisiveScore) &&
           beta >= std::min(w.rootBeta, DecisiveScore);
  return alpha <= std::max(-w.rootBeta, -DecisiveScore) &&
         beta >= std::min(-w.rootAlpha, DecisiveScore);
}

// Passes the move: a reduced search that still fails high cuts the node off
// (verified deep in the tree by a search with the same side to move). Sets
// `threat` when passing loses by force. Returns the node's score on a cut-off
// or a timeout, else SearchOn.
int TryNullMove(SearchWorker& w, const Position& pos, int beta, DepthUnits depth, int ply,
                int& threat) {
  const int R = depth >= DeepNullDepth ? DeepNullMoveReduction : NullMoveReduction;
  // A spent node budget stops the search: 0, as after a stop.
  if (!CountNode(w)) return 0;
  Position& child = w.plyStack[ply + 1];
  MakeNullMove(pos, child);
  const bool deep = depth >= R + UnitsPerPly;
  int v = deep ? -Search(w, -beta, -beta + 1, depth - R - UnitsPerPly, ply + 1)
               : -Quiesce(w, ply + 1, -beta, -beta + 1);
  if (v == -TimeoutScore) return TimeoutScore;
  if (v >= beta) {
    if (deep) {
      if (!CountNode(w)) return 0;
      CopyPosition(child, pos);
      child.lastMove = 0;
      v = Search(w, beta - 1, beta, depth - R - UnitsPerPly, ply + 1);
      if (v == TimeoutScore) return TimeoutScore;
    }
    if (v >= beta) {
      TtStore(*w.transpositionTable, pos.key, v, beta - 1, beta, TtDepthOfUnits(depth), 0, threat);
      w.pvTable[ply][ply] = 0;
      return beta;
    }
  } else if (v <= -DecisiveScore && deep) {
    threat = 1;
  }
  return SearchOn;
}

// Without a hash move, a shallower search of the same node (on the next ply's
// stack entry) finds one. Returns TimeoutScore on a timeout, else SearchOn.
int DeepenForHashMove(SearchWorker& w, const Position& pos, int alpha, int beta, DepthUnits depth,
                      int ply, Move& hashMove) {
  CopyPosition(w.plyStack[ply + 1], pos);
  int r = Search(w, alpha, beta, depth - IidReduction, ply + 1);
  if (r == TimeoutScore) return TimeoutScore;
  if (r <= alpha) {
    r = Search(w, -MateScore, beta, depth - IidReduction, ply + 1);
    if (r == TimeoutScore) return TimeoutScore;
  }
  hashMove = w.pvTable[ply + 1][ply + 1];
  return SearchOn;
}

// Full-window nodes order their moves by the evaluation after each one; the
// hash move keeps the generator's score, which tops every other.
void OrderByEvaluation(SearchWorker& w, const Position& pos, MoveList& list, int ply,
                       Move hashMove) {
  for (int i = 0; i < list.count; ++i) {
    MoveEntry& entry = list.entries[i];
    if (entry.move == hashMove) continue;
    CopyPosition(w.plyStack[ply + 1], pos);
    if (MakeMove(w.plyStack[ply + 1], entry.move))
      entry.score = -Quiesce(w, ply + 1, MateScore, -MateScore);
  }
}

// Fetches the table bucket of the child after `move` and, when the move
// changes the pawns, the child's pawn entry. Always inlined: GCC takes a
// function that only prefetches for one without effects, and drops its calls.
[[gnu::always_inline]] inline void PrefetchChild(const SearchWorker& w, const Position& pos,
                                                 Move move) {
  TtPrefetch(*w.transpositionTable, KeyAfterMove(pos, move));
  if (pos.board[MoveFrom(move)].kind == PAWN || pos.board[MoveTo(move)].kind == PAWN)
    PawnPrefetch(*w.eval.pawnTable, PawnKeyAfterMove(pos, move), w.eval.gameStage);
}

// Picks move `next` of the list, when there is one, and sets its child's
// entries on their way: the move loops pick one move ahead (nothing reorders
// the list meanwhile), so that they arrive while the move before is searched.
[[gnu::always_inline]] inline void PickAhead(const SearchWorker& w, const Position& pos,
                                             MoveList& list, int next) {
  if (next >= list.count) return;
  PickNext(list, next);
  PrefetchChild(w, pos, list.entries[next].move);
}

inline void RewardCutoff(SearchWorker& w, const Position& pos, Move move, int n) {
  w.ordering.historyTable[MoveFrom(move)][MoveTo(move)] += n + 1;
  Move* killers = w.ordering.killerSlots[pos.sideToMove];
  killers[2] = killers[1];
  killers[1] = killers[0];
  killers[0] = move;
}

// The depth of the child after this node's extensions, in 1/64 ply; each
// extension stops the checks once it reaches a new whole ply.
inline int ExtendedDepth(const SearchWorker& w, const Position& pos, const Position& child,
                         Move move, DepthUnits depth, int ply, const MoveList& list, int threat) {
  int n = depth;
  if ((depth >> 6) + ply >= ExtensionPlyLimit) return n;
  const int wholePlies = depth >> 6;
  const int flags = MoveFlags(move);
  const int to = MoveTo(move);
  if (child.inCheck) n += CheckExtension;
  if ((n >> 6) > wholePlies) return n;
  if (pos.inCheck && list.count == 1) n += SingleReplyExtension;
  if ((n >> 6) > wholePlies) return n;
  if ((flags & MOVE_CAPTURE) && (MoveFlags(pos.lastMove) & MOVE_CAPTURE) && ply > 0 &&
      w.plyStack[ply - 1].material == child.material && pos.board[to].kind > PAWN)
    n += RecaptureExtension;
  if ((n >> 6) > wholePlies) return n;
  if (threat) n += ThreatExtension;
  if ((n >> 6) > wholePlies) return n;
  if ((flags & MOVE_PAWN) && (to > 48 || to < 17)) n += PawnPushExtension;
  if ((n >> 6) > wholePlies) return n;
  if (n < UnitsPerPly && child.inCheck) n = UnitsPerPly;
  return n;
}

// A child below one ply is a leaf: the table's score or the quiescence
// search's, stored as a leaf entry. The parent's view. A hit hands the
// entry's threat flag to the node, as every probe does.
inline int SearchLeaf(SearchWorker& w, const Position& child, int alpha, int beta, int ply,
                      int& threat) {
  // A leaf answered by the table has no variation of its own.
  w.pvTable[ply + 1][ply + 1] = 0;
  int nullAdvice = 1, move = 0;
  int v = TtProbe(*w.transpositionTable, child.key, -beta, -alpha, 0, &threat, &nullAdvice, &move);
  if (v == TtMiss) {
    v = Quiesce(w, ply + 1, -beta, -alpha);
    TtStore(*w.transpositionTable, child.key, v, -beta, -alpha, 0, 0, 0);
  }
  return -v;
}

// The score of the move that made plyStack[ply + 1], searched to n: a leaf
// below one ply; else the first move with the whole window, a later one with
// a null window and again with the whole one when it lands inside.
// TimeoutScore on a timeout. With the root's table rule, a table win found at
// ply 1 counts only if it keeps the root's own table score.
[[gnu::always_inline]] inline int SearchMove(SearchWorker& w, const Position& child, int alpha,
                                             int beta, DepthUnits n, int ply, bool first,
                                             int& threat, bool rootTableRule) {
  if (n < UnitsPerPly) return SearchLeaf(w, child, alpha, beta, ply, threat);
  int r = first ? -Search(w, -beta, -alpha, n - UnitsPerPly, ply + 1)
                : -Search(w, -alpha - 1, -alpha, n - UnitsPerPly, ply + 1);
  if (r == -TimeoutScore) return TimeoutScore;
  if (rootTableRule && w.ply1TbHit && r > DecisiveScore && r < w.rootTbScore) r = alpha;
  if (!first && alpha < r && r < beta) {
    r = -Search(w, -beta, -alpha, n - UnitsPerPly, ply + 1);
    if (r == -TimeoutScore) return TimeoutScore;
  }
  return r;
}

// What a node learns before its moves and hands to them.
struct NodeEntry {
  int threat = 0;
  int nullAdvice = 1;
  int hashMove = 0;
};

// The steps of a node below the root before its moves: the clock, draws, the
// table, the tablebases and the null move. The node's score when one of them
// settles it (TimeoutScore on a timeout), else SearchOn.
[[gnu::always_inline]] inline int StepsBeforeMoves(SearchWorker& w, const Position& pos, int alpha,
                                                   int beta, DepthUnits depth, int ply,
                                                   NodeEntry& node) {
  TranspositionTable& tt = *w.transpositionTable;
  // Every early return below leaves no variation behind, never a stale one
  // that PlantPv would play on the next iteration's root.
  w.pvTable[ply][ply] = 0;
  w.selDepth = std::max(w.selDepth, ply);
  if (TimeIsUp(w)) return TimeoutScore;

  if (RecordAndCheckDraw(w, pos, ply)) return 0;

  // A pass searched to a depth of its own probes the table: its bucket is
  // fetched alongside this node's.
  if (depth >= NullMoveReduction + UnitsPerPly && !pos.inCheck && pos.lastMove != 0)
    TtPrefetch(tt, KeyAfterNullMove(pos));

  const int stored = TtProbe(tt, pos.key, alpha, beta, TtDepthOfUnits(depth), &node.threat,
                             &node.nullAdvice, &node.hashMove);
  if (stored != TtMiss) {
    w.pvTable[ply][ply] = 0;
    return stored;
  }
  // The hash move is most often searched first: its bucket is fetched
  // while the steps before the moves run.
  if (node.hashMove != 0) TtPrefetch(tt, KeyAfterMove(pos, static_cast<Move>(node.hashMove)));

  const int tb = ProbeTablebases(w, pos, ply);
  if (tb != TbNoResult) return tb;

  if (!pos.inCheck && node.nullAdvice && ply < NullPlyLimit && pos.pieceCount[pos.sideToMove] > 1 &&
      pos.lastMove != 0 && pos.material > beta - NullMaterialMargin) {
    const int v = TryNullMove(w, pos, beta, depth, ply, node.threat);
    if (v != SearchOn) return v;
  }
  return SearchOn;
}

inline bool RootMoveListed(const Move* moves, int count, Move move) {
  return std::find(moves, moves + count, move) != moves + count;
}

} // namespace

int Search(SearchWorker& w, int alpha, int beta, DepthUnits depth, int ply) {
  const Position& pos = w.plyStack[ply];
  alpha = std::max(alpha, ply - MateScore);
  const int entryAlpha = alpha;
  NodeEntry node;
  const int settled = StepsBeforeMoves(w, pos, alpha, beta, depth, ply, node);
  if (settled != SearchOn) return settled;
  if (StopSeen(w)) return 0;

  // Internal iterative deepening.
  const bool fullWindow = IsFullWindow(w, alpha, beta, ply);
  Move orderingMove = static_cast<Move>(node.hashMove);
  if (fullWindow && node.hashMove == 0 && depth > IidReduction) {
    if (DeepenForHashMove(w, pos, alpha, beta, depth, ply, orderingMove) == TimeoutScore)
      return TimeoutScore;
  }

  // Moves: generated, ordered, then searched one at a time.
  MoveList& list = w.plyMoveLists[ply];
  GenerateMoves(pos, list, w.ordering, orderingMove);
  bool futility = false;
  int margin = 0;
  if (fullWindow) {
    OrderByEvaluation(w, pos, list, ply, orderingMove);
  } else {
    futility = depth < FutilityDepthLimit && !pos.inCheck && !pos.extended &&
               w.iterationDepth > 2 && depth >= UnitsPerPly;
    margin = depth < ShallowFutilityDepth ? ShallowFutilityMargin : DeepFutilityMargin;
  }

  int best = ply - MateScore;
  Move bestMove = 0;
  bool noLegalMove = true;
  PickAhead(w, pos, list, 0);
  for (int i = 0; i < list.count; ++i) {
    const Move move = list.entries[i].move;
    if (best >= beta) break;
    PickAhead(w, pos, list, i + 1);
    if (!CountNode(w)) return 0;
    w.pollCounter += 1;
    Position& child = w.plyStack[ply + 1];
    CopyPosition(child, pos);
    if (!MakeMove(child, move)) continue;
    TtPrefetch(*w.transpositionTable, child.key);

    int n = ExtendedDepth(w, pos, child, move, depth, ply, list, node.threat);
    child.extended = (n >> 6) > (depth >> 6) ? 1 : 0;
    if (futility && n == depth && margin - child.material <= alpha) n -= UnitsPerPly;
    const int r = SearchMove(w, child, alpha, beta, n, ply, noLegalMove, node.threat, false);
    if (r == TimeoutScore) return TimeoutScore;

    noLegalMove = false;
    best = std::max(best, r);
    if (r > alpha) {
      alpha = r;
      bestMove = move;
      UpdatePv(w, ply, move);
      if (r >= beta) RewardCutoff(w, pos, move, n);
    }
    if (StopSeen(w)) return 0;
  }

  if (noLegalMove && !pos.inCheck) best = 0; // stalemate
  TtStore(*w.transpositionTable, pos.key, best, entryAlpha, beta, TtDepthOfUnits(depth), bestMove,
          node.threat);
  if (bestMove == 0) w.pvTable[ply][ply] = 0;
  return best;
}

int SearchRoot(SearchWorker& w, RootPass& pass, int alpha, int beta, DepthUnits depth) {
  const Position& pos = w.plyStack[0];
  TranspositionTable& tt = *w.transpositionTable;
  alpha = std::max(alpha, -MateScore);
  const int entryAlpha = alpha;
  int threat = 0;
  const Move hashMove = pass.firstLine ? static_cast<Move>(TtHashMove(tt, pos.key)) : pass.hashMove;
  pass.firstMove = 0;
  pass.bestMove = 0;
  // A stopped iteration is abandoned as after a timeout, so that a root move
  // whose search was cut short never becomes the best move.
  if (StopSeen(w)) return TimeoutScore;

  // The root is full-window: ordered by internal deepening and evaluation.
  Move orderingMove = hashMove;
  if (pass.firstLine && hashMove == 0 && depth > IidReduction) {
    if (DeepenForHashMove(w, pos, alpha, beta, depth, 0, orderingMove) == TimeoutScore)
      return TimeoutScore;
  }
  MoveList& list = w.plyMoveLists[0];
  GenerateMoves(pos, list, w.ordering, orderingMove);
  OrderByEvaluation(w, pos, list, 0, orderingMove);

  int best = -MateScore;
  Move bestMove = 0;
  int searched = 0;
  PickAhead(w, pos, list, 0);
  for (int i = 0; i < list.count; ++i) {
    const Move move = list.entries[i].move;
    if (best >= beta) break;
    PickAhead(w, pos, list, i + 1);
    if ((pass.allowedCount > 0 && !RootMoveListed(pass.allowed, pass.allowedCount, move)) ||
        RootMoveListed(pass.excluded, pass.excludedCount, move))
      continue;
    if (!CountNode(w)) return TimeoutScore;
    w.pollCounter += 1;
    Position& child = w.plyStack[1];
    CopyPosition(child, pos);
    if (!MakeMove(child, move)) continue;
    TtPrefetch(tt, child.key);
    const bool first = searched == 0;
    searched += 1;
    if (first) pass.firstMove = move;
    if (w.iterationDepth > CurrentMoveReportDepth && pass.reports)
      w.reports.currentMove(w.reports.context, move, searched, w.nodeCount);

    const int n = ExtendedDepth(w, pos, child, move, depth, 0, list, threat);
    child.extended = (n >> 6) > (depth >> 6) ? 1 : 0;
    w.ply1TbHit = false;
    const int r = SearchMove(w, child, alpha, beta, n, 0, first, threat, pass.firstLine);
    if (r == TimeoutScore) return TimeoutScore;
    // The flag never clears during a search: unset now, it was unset
    // throughout, and the move's score is whole.
    if (StopSeen(w)) return TimeoutScore;

    if (first && w.iterationDepth > RootFailLowDepth) {
      if (pass.firstLine) ExtendTimeOnRootFailLow(w, r);
      if (r <= alpha) {
        // Let the driver widen the window without searching the other moves.
        if (pass.reportsPv) w.reports.pv(w.reports.context, w.pvTable[0], r, w.nodeCount);
        return r;
      }
    }

    best = std::max(best, r);
    if (r > alpha) {
      alpha = r;
      bestMove = move;
      pass.bestMove = move;
      UpdatePv(w, 0, move);
      if (pass.reportsPv) w.reports.pv(w.reports.context, w.pvTable[0], r, w.nodeCount);
      if (r >= beta) RewardCutoff(w, pos, move, n);
    }
    if (StopSeen(w)) return TimeoutScore;
  }

  // The root's entry belongs to the line that chooses the move.
  if (pass.firstLine)
    TtStore(tt, pos.key, best, entryAlpha, beta, TtDepthOfUnits(depth), bestMove, threat);
  if (bestMove == 0) w.pvTable[0][0] = 0;
  return best;
}
