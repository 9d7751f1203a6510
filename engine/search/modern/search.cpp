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

// Picks entry i of the list and plays it into the next ply, counting the
// node; false when the move leaves its own king in check.
inline bool PlayNext(SearchWorker& w, MoveList& list, int i, int ply) {
  PickNext(list, i);
  Position& child = w.plyStack[ply + 1];
  CopyPosition(child, w.plyStack[ply]);
  if (!MakeMove(child, list.entries[i].move)) return false;
  w.nodeCount += 1;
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

  const int eval = ModernEvaluate(w, pos, alpha, beta);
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
  const bool pvNode = beta - alpha > 1;
  const bool inCheck = pos.inCheck != 0;
  if (depth <= 0) {
    if (!inCheck) return ModernQuiesce(w, alpha, beta, ply);
    depth = 1;
  }
  w.pvTable[ply][ply] = 0;
  w.selDepth = std::max(w.selDepth, ply);
  if (TimeIsUp(w) || StopSeen(w)) {
    m.aborted = true;
    return 0;
  }
  if (RecordAndCheckDraw(w, pos, ply)) return 0;
  if (ply >= MaxSearchPly) return ModernQuiesce(w, alpha, beta, ply);

  // Mate-distance pruning: no line from here beats a mate already found.
  alpha = std::max(alpha, ply - MateScore);
  beta = std::min(beta, MateScore - ply - 1);
  if (alpha >= beta) return alpha;
  const int entryAlpha = alpha;
  const Move excluded = m.excluded[ply];

  int threat = 0, nullAdvice = 1, ttMove = 0;
  const int stored =
      TtProbe(tt, pos.key, alpha, beta, TtDepthOfPlies(depth), &threat, &nullAdvice, &ttMove);
  if (stored != TtMiss && !pvNode && !excluded) return stored;
  Move hashMove = static_cast<Move>(ttMove);
  if (hashMove != 0) TtPrefetch(tt, KeyAfterMove(pos, hashMove));

  if (!excluded) {
    const int tb = ProbeTablebases(w, pos, ply);
    if (tb != TbNoResult) return tb;
  }

  // The static evaluation tells whether the side is improving; where the
  // table bounds the node's value beyond it, the bound is the better guess
  // for the pruning below.
  const int staticEval = inCheck ? NoEval : ModernEvaluate(w, pos, -MateScore, MateScore);
  m.staticEval[ply] = staticEval;
  const int eval = inCheck ? NoEval : TableRefinedEval(tt, pos.key, staticEval);
  bool improving = false;
  if (!inCheck) {
    if (ply >= 2 && m.staticEval[ply - 2] != NoEval)
      improving = staticEval > m.staticEval[ply - 2];
    else if (ply >= 4 && m.staticEval[ply - 4] != NoEval)
      improving = staticEval > m.staticEval[ply - 4];
    else
      improving = true;
  }
  m.killers[ply + 1][0] = m.killers[ply + 1][1] = 0;
  m.doubleExtensions[ply + 1] = m.doubleExtensions[ply];
  const int side = pos.sideToMove;
  const bool hasPieces = pos.pieceCount[side] > 1;

  if (!pvNode && !inCheck && !excluded) {
    // Razoring: far below alpha, a shallow node is worth its captures only.
    if (depth <= RazorDepth && eval + RazorBase + RazorStep * depth <= alpha) {
      const int v = ModernQuiesce(w, alpha, alpha + 1, ply);
      if (v <= alpha) return v;
    }
    // Reverse futility: far enough above beta, a shallow node stands.
    if (depth <= ReverseFutilityDepth && eval < ModernDecisive &&
        eval - ReverseFutilityMargin * (depth - (improving ? 1 : 0)) >= beta)
      return eval;

    // Null move: passing still holding beta cuts the node off.
    if (depth >= NullMoveMinDepth && eval >= beta && nullAdvice && pos.lastMove != 0 && hasPieces &&
        beta > -ModernDecisive) {
      const int r = 3 + depth / 4 + std::min(3, (eval - beta) / NullMoveEvalStep);
      w.nodeCount += 1;
      m.pieceTo[ply] = 0;
      MakeNullMove(pos, w.plyStack[ply + 1]);
      int v = -ModernSearch(w, -beta, -beta + 1, depth - r, ply + 1, !cutNode);
      if (m.aborted) return 0;
      if (v >= beta) return v >= ModernDecisive ? beta : v;
    }
  }

  // ProbCut: a capture that wins enough for a reduced search to hold a
  // margin above beta cuts the node off.
  if (!pvNode && !inCheck && !excluded && depth >= ProbCutDepth &&
      std::abs(beta) < ModernDecisive) {
    const int probBeta = beta + ProbCutMargin;
    MoveList& captures = w.plyMoveLists[ply];
    GenerateCaptures(pos, captures, std::max(probBeta - eval, 0));
    for (int i = 0; i < captures.count; ++i) {
      if (!PlayNext(w, captures, i, ply)) continue;
      const Move move = captures.entries[i].move;
      m.pieceTo[ply] = PieceToOf(pos, move);
      int v = -ModernQuiesce(w, -probBeta, -probBeta + 1, ply + 1);
      if (v >= probBeta)
        v = -ModernSearch(w, -probBeta, -probBeta + 1, depth - ProbCutReduction, ply + 1, !cutNode);
      if (m.aborted) return 0;
      if (v >= probBeta) {
        TtStore(tt, pos.key, v, probBeta - 1, v, TtDepthOfPlies(depth - ProbCutReduction + 1), move,
                0);
        return v;
      }
    }
  }

  // Without a hash move this node is likely new: search it a ply shallower.
  if (depth >= 4 && hashMove == 0 && (pvNode || cutNode)) depth -= 1;

  // Singular extension: the hash move is extended when every other move
  // falls well short of its stored score, by two plies when far short (a
  // few times in a line at most); when even those hold beta the node is cut
  // off (multi-cut), and when the stored score alone does, the hash move is
  // searched a ply shallower.
  int singularExtension = 0;
  if (depth >= SingularMinDepth && hashMove != 0 && !excluded) {
    int t = 0, a = 1, mv = 0;
    const int bound =
        TtProbe(tt, pos.key, -MateScore, -MateScore + 1, TtDepthOfPlies(depth - 3), &t, &a, &mv);
    if (bound != TtMiss && std::abs(bound) < ModernDecisive) {
      const int singularBeta = bound - 2 * depth;
      m.excluded[ply] = hashMove;
      const int v = ModernSearch(w, singularBeta - 1, singularBeta, (depth - 1) / 2, ply, cutNode);
      m.excluded[ply] = 0;
      if (m.aborted) return 0;
      if (v < singularBeta)
        singularExtension = !pvNode && v < singularBeta - DoubleExtensionMargin &&
                                    m.doubleExtensions[ply] < MaxDoubleExtensions
                                ? 2
                                : 1;
      else if (singularBeta >= beta)
        return singularBeta;
      else if (bound >= beta)
        singularExtension = -1;
      w.pvTable[ply][ply] = 0;
      m.staticEval[ply] = staticEval;
      m.killers[ply + 1][0] = m.killers[ply + 1][1] = 0;
    }
  }

  // The hash move goes first and often cuts the node off: the other moves
  // are scored only once it has not. It is the one move above every
  // generator score, so the order is the same as scoring all at once.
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
    if (move == excluded) continue;
    const bool quiet = IsQuiet(move);
    // A plain quiet move's ordering score is its history already.
    const int history = !quiet                          ? 0
                        : orderScore < CounterMoveScore ? orderScore
                                                        : QuietHistory(w, ply, move);
    const int reduction = Reduction(depth, moveCount + 1);

    // Pruning at shallow depth once a score is in hand, before the move is
    // made: most moves of a shallow node end here.
    if (best > -ModernDecisive && hasPieces) {
      if (quiet) {
        // Past the move count, or futile at this reduction (and so at the
        // larger ones of later moves), no quiet move is searched any more.
        const int lmrDepth = std::max(depth - 1 - reduction, 0);
        if ((depth <= LateMoveDepth && moveCount >= LateMoveLimit(depth, improving)) ||
            (!inCheck && lmrDepth <= FutilityDepth &&
             eval + FutilityBase + FutilityStep * lmrDepth <= alpha)) {
          SkipQuietMoves(list, i + 1);
          continue;
        }
        if (lmrDepth <= HistoryPruneDepth && history < -HistoryPruneStep * depth) continue;
        if (lmrDepth <= FutilityDepth &&
            ExchangeOf(pos, move, occupancy) < -QuietSeeStep * lmrDepth * lmrDepth)
          continue;
      } else if (depth <= CaptureSeeDepth && orderScore < GoodCaptureScore && move != hashMove &&
                 ExchangeOf(pos, move, occupancy) < -CaptureSeeStep * depth) {
        continue;
      }
    }

    // The child's bucket is fetched while the move is made (the key is
    // exact for all but a few special moves).
    TtPrefetch(tt, KeyAfterMove(pos, move));
    Position& child = w.plyStack[ply + 1];
    CopyPosition(child, pos);
    if (!MakeMove(child, move)) continue;
    moveCount += 1;
    const bool givesCheck = child.inCheck != 0;

    w.nodeCount += 1;
    w.pollCounter += 1;
    m.pieceTo[ply] = PieceToOf(pos, move);
    int extension = 0;
    if (move == hashMove && singularExtension)
      extension = singularExtension;
    else if (givesCheck && ply < 2 * w.iterationDepth)
      extension = 1;
    const int newDepth = depth - 1 + extension;
    m.doubleExtensions[ply + 1] = m.doubleExtensions[ply] + (extension == 2 ? 1 : 0);

    int v = 0;
    const bool late = quiet || orderScore < KillerScores[1];
    if (depth >= ReduceMinDepth && moveCount > 1 + (pvNode ? 1 : 0) && late) {
      int r = reduction;
      if (!pvNode) r += 1;
      if (!improving && !pvNode) r += 1;
      if (orderScore >= CounterMoveScore && orderScore <= KillerScores[0]) r -= 1;
      if (givesCheck) r -= 1;
      if (quiet) r -= history / HistoryReductionStep;
      const int reduced = std::clamp(newDepth - r, 1, newDepth);
      v = -ModernSearch(w, -alpha - 1, -alpha, reduced, ply + 1, true);
      if (!m.aborted && v > alpha && reduced < newDepth)
        v = -ModernSearch(w, -alpha - 1, -alpha, newDepth, ply + 1, !cutNode);
    } else if (!pvNode || moveCount > 1) {
      v = -ModernSearch(w, -alpha - 1, -alpha, newDepth, ply + 1, !cutNode);
    }
    if (!m.aborted && pvNode && (moveCount == 1 || (v > alpha && v < beta)))
      v = -ModernSearch(w, -beta, -alpha, newDepth, ply + 1, false);
    if (m.aborted) return 0;

    if (v > best) {
      best = v;
      if (v > alpha) {
        bestMove = move;
        if (pvNode) UpdatePv(w, ply, move);
        if (v >= beta) break;
        alpha = v;
      }
    }
    if (quiet && quietCount < 64) quiets[quietCount++] = move;
  }

  if (moveCount == 0) return excluded ? alpha : inCheck ? ply - MateScore : 0;
  if (best >= beta && IsQuiet(bestMove))
    UpdateQuietHistory(w, ply, bestMove, quiets, quietCount, depth);
  // Fail-soft: a bound is stored at the score found, not at the window's edge.
  if (!excluded)
    TtStore(tt, pos.key, best, std::min(best, entryAlpha), std::max(best, beta),
            TtDepthOfPlies(depth), bestMove, 0);
  return best;
}
