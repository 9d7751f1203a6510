#include "search/modern/search.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "board/captures.h"
#include "board/hash_keys.h"
#include "board/make_move.h"
#include "board/movegen.h"
#include "board/static_exchange.h"
#include "search/depth.h"
#include "search/draws.h"
#include "search/node_tablebases.h"
#include "search/principal_variation.h"
#include "search/scores.h"
#include "search/time_control.h"
#include "search/transposition.h"

static_assert(MaxPly < ModernPlies, "the Modern tables hold a value per ply");

namespace {

constexpr int NoEval = -MateScore;
// Below this ply a node only runs the quiescence search, which stops at
// QuiescePlyLimit: both stay inside the worker's ply stack.
constexpr int MaxSearchPly = MaxPly - 12;
constexpr int QuiescePlyLimit = MaxPly - 2;
constexpr int HistoryLimit = 16384;

// Ordering scores beside the generator's (hash move 50M, queen promotion
// 20M, captures that do not lose 10M and more).
constexpr int HashMoveScore = 50000000;
constexpr int GoodCaptureScore = 10000000;
constexpr int KillerScores[2] = {9000000, 8000000};
constexpr int CounterMoveScore = 7000000;
constexpr int BadCaptureScore = -1000000;
constexpr int UnderPromotionScore = -2000000;

constexpr int RazorDepth = 3;
constexpr int RazorBase = 200;
constexpr int RazorStep = 200;
constexpr int ReverseFutilityDepth = 7;
constexpr int ReverseFutilityMargin = 80;
constexpr int NullMoveMinDepth = 2;
constexpr int NullMoveEvalStep = 200;
constexpr int FutilityDepth = 7;
constexpr int FutilityBase = 100;
constexpr int FutilityStep = 90;
constexpr int LateMoveDepth = 8;
constexpr int HistoryPruneDepth = 3;
constexpr int HistoryPruneStep = 3000;
constexpr int QuietSeeStep = 25;
constexpr int CaptureSeeDepth = 6;
constexpr int CaptureSeeStep = 100;
constexpr int SingularMinDepth = 8;
constexpr int DoubleExtensionMargin = 20;
constexpr int MaxDoubleExtensions = 6;
constexpr int ProbCutDepth = 5;
constexpr int ProbCutMargin = 200;
constexpr int ProbCutReduction = 4;
constexpr int ReduceMinDepth = 3;
constexpr int HistoryReductionStep = 8000;
constexpr int QuiescenceMargin = 50;

// Late-move reductions by depth and move number, in plies.
struct ReductionTable {
  std::array<std::array<int8_t, 64>, 64> plies{};
  ReductionTable() {
    for (int d = 1; d < 64; ++d)
      for (int n = 1; n < 64; ++n)
        plies[d][n] = static_cast<int8_t>(0.25 + std::log(d) * std::log(n) / 2.5);
  }
};
const ReductionTable Reductions;

inline int Reduction(int depth, int moveNumber) {
  return Reductions.plies[std::min(depth, 63)][std::min(moveNumber, 63)];
}

inline int LateMoveLimit(int depth, bool improving) {
  return (3 + depth * depth) / (improving ? 1 : 2);
}

inline int StatBonus(int depth) {
  return std::min(170 * depth - 120, 1600);
}

inline void Gravity(int16_t& entry, int bonus) {
  entry = static_cast<int16_t>(entry + bonus - entry * std::abs(bonus) / HistoryLimit);
}

inline int PreviousPieceTo(const ModernTables& m, int ply, int back) {
  return ply >= back ? m.pieceTo[ply - back] : 0;
}

inline bool IsQuiet(Move move) {
  return (MoveFlags(move) & (MOVE_CAPTURE | MOVE_PROMOTION)) == 0;
}

// A node's occupancy, read for its first exchange and kept for the others.
struct NodeOccupancy {
  Occupancy bits;
  bool read = false;
};

inline int ExchangeOf(const Position& pos, Move move, NodeOccupancy& occupancy) {
  if (!occupancy.read) {
    occupancy.bits = ReadOccupancy(pos);
    occupancy.read = true;
  }
  return StaticExchange(MoveTo(move), pos, pos.sideToMove, MoveFrom(move), occupancy.bits);
}

// The rows of the histories that a node's quiet moves read: the side's
// from-to table and the continuation rows of the two moves before.
struct QuietHistoryRows {
  const int16_t (*fromTo)[64];
  const int16_t* back1;
  const int16_t* back2;
};

inline QuietHistoryRows RowsAt(const ModernTables& m, const Position& pos, int ply) {
  return {m.history[pos.sideToMove], m.continuation[PreviousPieceTo(m, ply, 1)],
          m.continuation[PreviousPieceTo(m, ply, 2)]};
}

inline int QuietHistoryOf(const QuietHistoryRows& rows, const Position& pos, Move move) {
  const int pieceTo = PieceToOf(pos, move);
  return rows.fromTo[MoveFrom(move)][MoveTo(move)] + rows.back1[pieceTo] + rows.back2[pieceTo];
}

// The generator's scores keep good captures and queen promotions; the rest
// (from entry `first` on) is ordered here: killers, the counter-move, quiet
// moves by history, then losing captures and under-promotions.
void ScoreMoves(const SearchWorker& w, const Position& pos, MoveList& list, int first, int ply,
                Move hashMove) {
  const ModernTables& m = *w.modern;
  const Move counter = m.counterMoves[PreviousPieceTo(m, ply, 1)];
  const QuietHistoryRows rows = RowsAt(m, pos, ply);
  for (int i = first; i < list.count; ++i) {
    MoveEntry& e = list.entries[i];
    const Move move = e.move;
    const int flags = MoveFlags(move);
    if (move == hashMove)
      e.score = HashMoveScore;
    else if ((flags & MOVE_PROMOTION) && MovePromotion(move) != QUEEN)
      e.score = UnderPromotionScore + MovePromotion(move);
    else if (e.score >= GoodCaptureScore)
      continue;
    else if (flags & MOVE_CAPTURE)
      e.score = BadCaptureScore + PieceValue[pos.board[MoveTo(move)].kind];
    else if (move == m.killers[ply][0])
      e.score = KillerScores[0];
    else if (move == m.killers[ply][1])
      e.score = KillerScores[1];
    else if (move == counter)
      e.score = CounterMoveScore;
    else
      e.score = QuietHistoryOf(rows, pos, move);
  }
}

// Moves left out are scored below every other, so that picking stops once
// only they are left.
constexpr int SkippedScore = std::numeric_limits<int>::min();

void SkipQuietMoves(MoveList& list, int from) {
  for (int i = from; i < list.count; ++i)
    if (IsQuiet(list.entries[i].move)) list.entries[i].score = SkippedScore;
}

// The table's score for the key, of any depth, where it bounds the value
// beyond the static evaluation: a lower bound above it or an upper bound
// below it (a probe with the null window just above the evaluation answers
// exactly those); mates and tablebase results are left out.
int TableRefinedEval(const TranspositionTable& tt, HashKey key, int eval) {
  int threat = 0, nullAdvice = 1, move = 0;
  const int bound = TtProbe(tt, key, eval, eval + 1, 0, &threat, &nullAdvice, &move);
  return bound != TtMiss && std::abs(bound) < ModernDecisive ? bound : eval;
}

// Counts a node of the Modern search; a spent node budget aborts it.
inline bool CountModernNode(SearchWorker& w) {
  if (CountNode(w)) return true;
  w.modern->aborted = true;
  return false;
}

// Picks entry i of the list and plays it into the next ply, counting the
// node; false when the move leaves its own king in check or the node budget
// is spent.
inline bool PlayNext(SearchWorker& w, MoveList& list, int i, int ply) {
  PickNext(list, i);
  Position& child = w.plyStack[ply + 1];
  CopyPosition(child, w.plyStack[ply]);
  if (!MakeMove(child, list.entries[i].move) || !CountModernNode(w)) return false;
  FollowMove(w, ply, list.entries[i].move);
  w.pollCounter += 1;
  return true;
}

// A quiescence child's score taken into the node's best score, alpha and
// variation; true on a cut-off.
inline bool TakeQuiescenceScore(SearchWorker& w, int ply, Move move, int v, int& best, int& alpha,
                                int beta) {
  if (v <= best) return false;
  best = v;
  if (v <= alpha) return false;
  UpdatePv(w, ply, move);
  if (v >= beta) return true;
  alpha = v;
  return false;
}

// A node of the Modern search as its steps see it once its entry is done.
struct ModernNode {
  const Position& pos;
  int ply;
  DepthPlies depth;
  int alpha, beta;
  bool cutNode, pvNode, inCheck;
  Move excluded = 0;
  Move hashMove = 0;
  int nullAdvice = 1;
  int staticEval = NoEval;
  int eval = NoEval; // the static evaluation, refined by the table's bound
  bool improving = false;
  bool hasPieces = false;
};

// What the steps before the moves return when the node is to be searched on.
constexpr int SearchOn = std::numeric_limits<int>::min();

// The static evaluation tells whether the side is improving; where the
// table bounds the node's value beyond it, the bound is the better guess
// for the pruning that follows. Also clears the next ply's killers.
[[gnu::always_inline]] inline void EvaluateNode(SearchWorker& w, ModernNode& node) {
  ModernTables& m = *w.modern;
  const int ply = node.ply;
  const int staticEval = node.inCheck ? NoEval : ModernEvaluate(w, ply, -MateScore, MateScore);
  node.staticEval = staticEval;
  m.staticEval[ply] = staticEval;
  node.eval =
      node.inCheck ? NoEval : TableRefinedEval(*w.transpositionTable, node.pos.key, staticEval);
  if (!node.inCheck) {
    if (ply >= 2 && m.staticEval[ply - 2] != NoEval)
      node.improving = staticEval > m.staticEval[ply - 2];
    else if (ply >= 4 && m.staticEval[ply - 4] != NoEval)
      node.improving = staticEval > m.staticEval[ply - 4];
    else
      node.improving = true;
  }
  m.killers[ply + 1][0] = m.killers[ply + 1][1] = 0;
  m.doubleExtensions[ply + 1] = m.doubleExtensions[ply];
  node.hasPieces = node.pos.pieceCount[node.pos.sideToMove] > 1;
}

// Razoring, reverse futility and the null move, off the principal variation
// and out of check: the node's score when one of them settles it, else
// SearchOn.
[[gnu::always_inline]] inline int PruneBeforeMoves(SearchWorker& w, const ModernNode& node) {
  if (node.pvNode || node.inCheck || node.excluded) return SearchOn;
  const int depth = node.depth, alpha = node.alpha, beta = node.beta, eval = node.eval;
  // Razoring: far below alpha, a shallow node is worth its captures only.
  if (depth <= RazorDepth && eval + RazorBase + RazorStep * depth <= alpha) {
    const int v = ModernQuiesce(w, alpha, alpha + 1, node.ply);
    if (v <= alpha) return v;
  }
  // Reverse futility: far enough above beta, a shallow node stands.
  if (depth <= ReverseFutilityDepth && eval < ModernDecisive &&
      eval - ReverseFutilityMargin * (depth - (node.improving ? 1 : 0)) >= beta)
    return eval;
  // Null move: passing still holding beta cuts the node off.
  if (depth >= NullMoveMinDepth && eval >= beta && node.nullAdvice && node.pos.lastMove != 0 &&
      node.hasPieces && beta > -ModernDecisive) {
    const int r = 3 + depth / 4 + std::min(3, (eval - beta) / NullMoveEvalStep);
    if (!CountModernNode(w)) return 0;
    w.modern->pieceTo[node.ply] = 0;
    MakeNullMove(node.pos, w.plyStack[node.ply + 1]);
    FollowNullMove(w, node.ply);
    const int v = -ModernSearch(w, -beta, -beta + 1, depth - r, node.ply + 1, !node.cutNode);
    if (w.modern->aborted) return 0;
    if (v >= beta) return v >= ModernDecisive ? beta : v;
  }
  return SearchOn;
}

// ProbCut: a capture that wins enough for a reduced search to hold a margin
// above beta cuts the node off. The score of that cut, else SearchOn.
[[gnu::always_inline]] inline int TryProbCut(SearchWorker& w, const ModernNode& node) {
  if (node.pvNode || node.inCheck || node.excluded || node.depth < ProbCutDepth ||
      std::abs(node.beta) >= ModernDecisive)
    return SearchOn;
  ModernTables& m = *w.modern;
  const int ply = node.ply;
  const int probBeta = node.beta + ProbCutMargin;
  MoveList& captures = w.plyMoveLists[ply];
  GenerateCaptures(node.pos, captures, std::max(probBeta - node.eval, 0));
  for (int i = 0; i < captures.count; ++i) {
    if (!PlayNext(w, captures, i, ply)) continue;
    const Move move = captures.entries[i].move;
    m.pieceTo[ply] = PieceToOf(node.pos, move);
    int v = -ModernQuiesce(w, -probBeta, -probBeta + 1, ply + 1);
    if (v >= probBeta)
      v = -ModernSearch(w, -probBeta, -probBeta + 1, node.depth - ProbCutReduction, ply + 1,
                        !node.cutNode);
    if (m.aborted) return 0;
    if (v >= probBeta) {
      TtStore(*w.transpositionTable, node.pos.key, v, probBeta - 1, v,
              TtDepthOfPlies(node.depth - ProbCutReduction + 1), move, 0);
      return v;
    }
  }
  return SearchOn;
}

// Singular extension: the hash move is extended when every other move falls
// well short of its stored score, by two plies when far short (a few times in
// a line at most); when even those hold beta the node is cut off (multi-cut)
// and its score returned, and when the stored score alone does, the hash
// move is searched a ply shallower. Else SearchOn.
[[gnu::always_inline]] inline int TestSingularity(SearchWorker& w, const ModernNode& node,
                                                  int& extension) {
  const int depth = node.depth, ply = node.ply;
  if (depth < SingularMinDepth || node.hashMove == 0 || node.excluded) return SearchOn;
  ModernTables& m = *w.modern;
  int t = 0, a = 1, mv = 0;
  const int bound = TtProbe(*w.transpositionTable, node.pos.key, -MateScore, -MateScore + 1,
                            TtDepthOfPlies(depth - 3), &t, &a, &mv);
  if (bound == TtMiss || std::abs(bound) >= ModernDecisive) return SearchOn;
  const int singularBeta = bound - 2 * depth;
  m.excluded[ply] = node.hashMove;
  const int v = ModernSearch(w, singularBeta - 1, singularBeta, (depth - 1) / 2, ply, node.cutNode);
  m.excluded[ply] = 0;
  if (m.aborted) return 0;
  if (v < singularBeta)
    extension = !node.pvNode && v < singularBeta - DoubleExtensionMargin &&
                        m.doubleExtensions[ply] < MaxDoubleExtensions
                    ? 2
                    : 1;
  else if (singularBeta >= node.beta)
    return singularBeta;
  else if (bound >= node.beta)
    extension = -1;
  w.pvTable[ply][ply] = 0;
  m.staticEval[ply] = node.staticEval;
  m.killers[ply + 1][0] = m.killers[ply + 1][1] = 0;
  return SearchOn;
}

// What the shallow pruning decides for a move before it is made.
enum class MoveVerdict : uint8_t { Search, Skip, SkipQuiets };

// Pruning at shallow depth once a score is in hand, before the move is made:
// most moves of a shallow node end here. Past the move count, or futile at
// this reduction (and so at the larger ones of later moves), no quiet move is
// searched any more.
[[gnu::always_inline]] inline MoveVerdict JudgeMove(const ModernNode& node, int alpha, int best,
                                                    int moveCount, Move move, int orderScore,
                                                    bool quiet, int history, int reduction,
                                                    NodeOccupancy& occupancy) {
  if (best <= -ModernDecisive || !node.hasPieces) return MoveVerdict::Search;
  const int depth = node.depth;
  if (quiet) {
    const int lmrDepth = std::max(depth - 1 - reduction, 0);
    if ((depth <= LateMoveDepth && moveCount >= LateMoveLimit(depth, node.improving)) ||
        (!node.inCheck && lmrDepth <= FutilityDepth &&
         node.eval + FutilityBase + FutilityStep * lmrDepth <= alpha))
      return MoveVerdict::SkipQuiets;
    if (lmrDepth <= HistoryPruneDepth && history < -HistoryPruneStep * depth)
      return MoveVerdict::Skip;
    if (lmrDepth <= FutilityDepth &&
        ExchangeOf(node.pos, move, occupancy) < -QuietSeeStep * lmrDepth * lmrDepth)
      return MoveVerdict::Skip;
  } else if (depth <= CaptureSeeDepth && orderScore < GoodCaptureScore && move != node.hashMove &&
             ExchangeOf(node.pos, move, occupancy) < -CaptureSeeStep * depth) {
    return MoveVerdict::Skip;
  }
  return MoveVerdict::Search;
}

// The score of the move just made into the next ply, searched to newDepth:
// late quiet moves reduced first, the others with a null window, and on the
// principal variation the first move and any that lands inside the window
// with the whole one. Once aborted the score means nothing.
[[gnu::always_inline]] inline int SearchModernMove(SearchWorker& w, const ModernNode& node,
                                                   int alpha, int moveCount, int orderScore,
                                                   bool quiet, int history, int reduction,
                                                   bool givesCheck, int newDepth) {
  const int ply = node.ply;
  const bool pvNode = node.pvNode;
  const ModernTables& m = *w.modern;
  int v = 0;
  const bool late = quiet || orderScore < KillerScores[1];
  if (node.depth >= ReduceMinDepth && moveCount > 1 + (pvNode ? 1 : 0) && late) {
    int r = reduction;
    if (!pvNode) r += 1;
    if (!node.improving && !pvNode) r += 1;
    if (orderScore >= CounterMoveScore && orderScore <= KillerScores[0]) r -= 1;
    if (givesCheck) r -= 1;
    if (quiet) r -= history / HistoryReductionStep;
    const int reduced = std::clamp(newDepth - r, 1, newDepth);
    v = -ModernSearch(w, -alpha - 1, -alpha, reduced, ply + 1, true);
    if (!m.aborted && v > alpha && reduced < newDepth)
      v = -ModernSearch(w, -alpha - 1, -alpha, newDepth, ply + 1, !node.cutNode);
  } else if (!pvNode || moveCount > 1) {
    v = -ModernSearch(w, -alpha - 1, -alpha, newDepth, ply + 1, !node.cutNode);
  }
  if (!m.aborted && pvNode && (moveCount == 1 || (v > alpha && v < node.beta)))
    v = -ModernSearch(w, -node.beta, -alpha, newDepth, ply + 1, false);
  return v;
}

// The node's moves, the hash move first and the others scored only once it
// has not cut the node off (it is the one move above every generator score,
// so the order is the same as scoring all at once). Stores the result in the
// table and returns it; 0 once aborted.
int SearchMoves(SearchWorker& w, ModernNode& node, int singularExtension) {
  ModernTables& m = *w.modern;
  const Position& pos = node.pos;
  const int ply = node.ply;
  const DepthPlies depth = node.depth;
  const Move hashMove = node.hashMove;
  MoveList& list = w.plyMoveLists[ply];
  GenerateMoves(pos, list);
  int scoredFrom = 0;
  for (int i = 0; i < list.count; ++i)
    if (list.entries[i].move == hashMove) {
      list.entries[i].score = HashMoveScore;
      scoredFrom = 1;
      break;
    }
  if (scoredFrom == 0) ScoreMoves(w, pos, list, 0, ply, hashMove);

  const int entryAlpha = node.alpha;
  int alpha = node.alpha;
  int best = ply - MateScore;
  Move bestMove = 0;
  int moveCount = 0;
  NodeOccupancy occupancy;
  Move quiets[64];
  int quietCount = 0;
  for (int i = 0; i < list.count; ++i) {
    if (i == scoredFrom && i > 0) ScoreMoves(w, pos, list, i, ply, hashMove);
    PickNext(list, i);
    const Move move = list.entries[i].move;
    const int orderScore = list.entries[i].score;
    if (orderScore == SkippedScore) break;
    if (move == node.excluded) continue;
    const bool quiet = IsQuiet(move);
    // A plain quiet move's ordering score is its history already.
    const int history = !quiet                          ? 0
                        : orderScore < CounterMoveScore ? orderScore
                                                        : QuietHistory(w, ply, move);
    const int reduction = Reduction(depth, moveCount + 1);
    const MoveVerdict verdict = JudgeMove(node, alpha, best, moveCount, move, orderScore, quiet,
                                          history, reduction, occupancy);
    if (verdict == MoveVerdict::SkipQuiets) SkipQuietMoves(list, i + 1);
    if (verdict != MoveVerdict::Search) continue;

    // The child's bucket is fetched while the move is made (the key is
    // exact for all but a few special moves).
    TtPrefetch(*w.transpositionTable, KeyAfterMove(pos, move));
    Position& child = w.plyStack[ply + 1];
    CopyPosition(child, pos);
    if (!MakeMove(child, move)) continue;
    moveCount += 1;
    const bool givesCheck = child.inCheck != 0;
    if (!CountModernNode(w)) return 0;
    FollowMove(w, ply, move);
    w.pollCounter += 1;
    m.pieceTo[ply] = PieceToOf(pos, move);
    int extension = 0;
    if (move == hashMove && singularExtension)
      extension = singularExtension;
    else if (givesCheck && ply < 2 * w.iterationDepth)
      extension = 1;
    const int newDepth = depth - 1 + extension;
    m.doubleExtensions[ply + 1] = m.doubleExtensions[ply] + (extension == 2 ? 1 : 0);
    const int v = SearchModernMove(w, node, alpha, moveCount, orderScore, quiet, history, reduction,
                                   givesCheck, newDepth);
    if (m.aborted) return 0;

    if (v > best) {
      best = v;
      if (v > alpha) {
        bestMove = move;
        if (node.pvNode) UpdatePv(w, ply, move);
        if (v >= node.beta) break;
        alpha = v;
      }
    }
    if (quiet && quietCount < 64) quiets[quietCount++] = move;
  }

  if (moveCount == 0) return node.excluded ? alpha : node.inCheck ? ply - MateScore : 0;
  if (best >= node.beta && IsQuiet(bestMove))
    UpdateQuietHistory(w, ply, bestMove, quiets, quietCount, depth);
  // Fail-soft: a bound is stored at the score found, not at the window's edge.
  if (!node.excluded)
    TtStore(*w.transpositionTable, pos.key, best, std::min(best, entryAlpha),
            std::max(best, node.beta), TtDepthOfPlies(depth), bestMove, 0);
  return best;
}

} // namespace

int QuietHistory(const SearchWorker& w, int ply, Move move) {
  const Position& pos = w.plyStack[ply];
  return QuietHistoryOf(RowsAt(*w.modern, pos, ply), pos, move);
}

void UpdateQuietHistory(SearchWorker& w, int ply, Move best, const Move* tried, int triedCount,
                        int depth) {
  ModernTables& m = *w.modern;
  const Position& pos = w.plyStack[ply];
  const int bonus = StatBonus(depth);
  const int back1 = PreviousPieceTo(m, ply, 1), back2 = PreviousPieceTo(m, ply, 2);
  auto update = [&](Move move, int amount) {
    const int pieceTo = PieceToOf(pos, move);
    Gravity(m.history[pos.sideToMove][MoveFrom(move)][MoveTo(move)], amount);
    Gravity(m.continuation[back1][pieceTo], amount);
    Gravity(m.continuation[back2][pieceTo], amount);
  };
  update(best, bonus);
  for (int i = 0; i < triedCount; ++i) update(tried[i], -bonus);
  if (m.killers[ply][0] != best) {
    m.killers[ply][1] = m.killers[ply][0];
    m.killers[ply][0] = best;
  }
  m.counterMoves[back1] = best;
}

void AgeModernTables(ModernTables& m) {
  for (auto& side : m.history)
    for (auto& from : side)
      for (int16_t& h : from) h = static_cast<int16_t>(h / 2);
  for (auto& row : m.continuation)
    for (int16_t& h : row) h = static_cast<int16_t>(h / 2);
  for (auto& k : m.killers) k[0] = k[1] = 0;
  for (Move& e : m.excluded) e = 0;
  for (int& e : m.doubleExtensions) e = 0;
  m.aborted = false;
}

int ModernQuiesce(SearchWorker& w, int alpha, int beta, int ply) {
  const Position& pos = w.plyStack[ply];
  w.pvTable[ply][ply] = 0;
  w.selDepth = std::max(w.selDepth, ply);
  MoveList& list = w.plyMoveLists[ply];

  // In check: every evasion, or mate.
  if (pos.inCheck && ply < QuiescePlyLimit) {
    GenerateMoves(pos, list);
    int best = ply - MateScore;
    for (int i = 0; i < list.count; ++i) {
      if (!PlayNext(w, list, i, ply)) continue;
      const Move move = list.entries[i].move;
      const int v = -ModernQuiesce(w, -beta, -alpha, ply + 1);
      if (TakeQuiescenceScore(w, ply, move, v, best, alpha, beta)) return v;
    }
    return best;
  }

  const int eval = ModernEvaluate(w, ply, alpha, beta);
  if (ply >= QuiescePlyLimit || eval >= beta) return eval;
  if (eval > alpha) alpha = eval;
  int best = eval;

  // Only captures whose exchange can lift the score to alpha: static-exchange
  // and delta pruning in one threshold.
  const int threshold = std::max(alpha - std::max(pos.material, eval) - QuiescenceMargin, 0);
  GenerateCaptures(pos, list, threshold);
  for (int i = 0; i < list.count; ++i) {
    // A full move: a capture that gives check is answered by evasions.
    if (!PlayNext(w, list, i, ply)) continue;
    const Move move = list.entries[i].move;
    const int v = -ModernQuiesce(w, -beta, -alpha, ply + 1);
    if (TakeQuiescenceScore(w, ply, move, v, best, alpha, beta)) return v;
  }
  return best;
}

int ModernSearch(SearchWorker& w, int alpha, int beta, DepthPlies depth, int ply, bool cutNode) {
  const Position& pos = w.plyStack[ply];
  ModernTables& m = *w.modern;
  TranspositionTable& tt = *w.transpositionTable;
  const bool inCheck = pos.inCheck != 0;
  if (depth <= 0) {
    if (!inCheck) return ModernQuiesce(w, alpha, beta, ply);
    depth = 1;
  }
  // 1. The clock, the stop, draws and the ply limit.
  w.pvTable[ply][ply] = 0;
  w.selDepth = std::max(w.selDepth, ply);
  if (TimeIsUp(w) || StopSeen(w)) {
    m.aborted = true;
    return 0;
  }
  if (RecordAndCheckDraw(w, pos, ply)) return 0;
  if (ply >= MaxSearchPly) return ModernQuiesce(w, alpha, beta, ply);

  // 2. Mate-distance pruning: no line from here beats a mate already found.
  ModernNode node{pos, ply, depth, alpha, beta, cutNode, beta - alpha > 1, inCheck};
  node.alpha = std::max(alpha, ply - MateScore);
  node.beta = std::min(beta, MateScore - ply - 1);
  if (node.alpha >= node.beta) return node.alpha;
  node.excluded = m.excluded[ply];

  // 3. The table and the tablebases.
  int threat = 0, ttMove = 0;
  const int stored = TtProbe(tt, pos.key, node.alpha, node.beta, TtDepthOfPlies(depth), &threat,
                             &node.nullAdvice, &ttMove);
  if (stored != TtMiss && !node.pvNode && !node.excluded) return stored;
  node.hashMove = static_cast<Move>(ttMove);
  if (node.hashMove != 0) TtPrefetch(tt, KeyAfterMove(pos, node.hashMove));
  if (!node.excluded) {
    const int tb = ProbeTablebases(w, pos, ply);
    if (tb != TbNoResult) return tb;
  }

  // 4. The evaluation, then the cuts it allows before any move.
  EvaluateNode(w, node);
  int v = PruneBeforeMoves(w, node);
  if (v != SearchOn) return v;
  v = TryProbCut(w, node);
  if (v != SearchOn) return v;
  // Without a hash move this node is likely new: search it a ply shallower.
  if (node.depth >= 4 && node.hashMove == 0 && (node.pvNode || cutNode)) node.depth -= 1;
  int singularExtension = 0;
  v = TestSingularity(w, node, singularExtension);
  if (v != SearchOn) return v;

  // 5. The moves.
  return SearchMoves(w, node, singularExtension);
}
