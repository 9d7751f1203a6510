#include "search/classic/multi_pv.h"

#include <algorithm>
#include <cstring>

#include "board/make_move.h"
#include "board/notation.h"
#include "search/classic/quiesce.h"
#include "search/classic/search.h"
#include "search/classic/think.h"
#include "search/scores.h"
#include "search/time_control.h"
#include "search/transposition.h"

namespace {

constexpr int OnePly = 64;
constexpr int RootExtension = 48;
constexpr int ExtensionPlyLimit = 57;
constexpr int RootFailLowDepth = 3;       // deeper iterations end a pass on a first-move fail low
constexpr int CurrentMoveReportDepth = 4; // root moves are announced above this iteration

struct RootMove {
  Move move;
  int score;   // the latest score or bound: the next iteration's order
  bool chosen; // already a line of this iteration
};

struct RootLine {
  int score;
  Move pv[MaxPly + 1];
};

// The root's own state for one search: its moves in search order, the lines
// of the current iteration, and the best line and line scores of the last
// completed one.
struct MultiPvRoot {
  RootMove moves[MaxMoves];
  int moveCount = 0;
  int legalCount = 0;
  RootLine lines[MaxMultiPv];
  int lineCount = 0;
  int lineScores[MaxMultiPv];
  Move bestPv[MaxPly + 1];
};

// The move words as the generator writes them, flags aside, so that a
// searchmoves list built without the flags still matches.
inline bool SameMove(Move a, Move b) {
  return (a & 0xFF00FFFFu) == (b & 0xFF00FFFFu);
}

// The legal root moves, kept to options.searchMoves when any of those is
// legal, with the generator's ordering scores.
void CollectRootMoves(SearchWorker& w, const Position& root, const SearchOptions& options,
                      MultiPvRoot& r) {
  MoveList& legal = w.plyMoveLists[0];
  r.legalCount = LegalMoves(root, legal);
  for (int pass = 0; pass < 2 && r.moveCount == 0; ++pass) {
    for (int i = 0; i < legal.count; ++i) {
      const Move move = legal.entries[i].move;
      const Move* listed = options.searchMoves + options.searchMoveCount;
      if (pass == 0 && options.searchMoveCount > 0 &&
          std::none_of(options.searchMoves, listed, [&](Move m) { return SameMove(m, move); }))
        continue;
      r.moves[r.moveCount++] = {move, legal.entries[i].score, false};
    }
  }
}

// Stable insertion sort, best score first: no allocation, and the arrays are
// nearly sorted already.
template <typename T> void SortByScore(T* first, T* last) {
  const auto better = [](const T& a, const T& b) { return a.score > b.score; };
  for (T* it = first; it != last; ++it)
    std::rotate(std::upper_bound(first, it, *it, better), it, it + 1);
}

// The extensions Classic gives a root move: a check, the only reply to a
// check, a pawn reaching the last two ranks; one at most, as one reaches the
// next whole ply.
int ExtendedRootDepth(const MultiPvRoot& r, const Position& root, const Position& child, Move move,
                      int depth) {
  if ((depth >> 6) >= ExtensionPlyLimit) return depth;
  const int to = MoveTo(move);
  const bool pawnPush = (MoveFlags(move) & MOVE_PAWN) && (to > 48 || to < 17);
  if (child.inCheck || (root.inCheck && r.legalCount == 1) || pawnPush)
    return depth + RootExtension;
  return depth;
}

// A child below one ply is a leaf: the table's score or the quiescence
// search's, stored as a leaf entry. The root's view.
int SearchLeaf(SearchWorker& w, const Position& child, int alpha, int beta) {
  w.pvTable[1][1] = 0;
  int threat = 0, nullAdvice = 1, move = 0;
  int v = TtProbe(*w.transpositionTable, child.key, -beta, -alpha, 0, &threat, &nullAdvice, &move);
  if (v == TtMiss) {
    v = Quiesce(w, 1, -beta, -alpha);
    TtStore(*w.transpositionTable, child.key, v, -beta, -alpha, 0, 0, 0);
  }
  return -v;
}

// One root move inside (alpha, beta), as the Classic root searches it: the
// first of a pass with the full window, the others with a null window and a
// re-search when they land inside. TimeoutScore on a timeout.
int SearchRootMove(SearchWorker& w, const MultiPvRoot& r, const Position& root, Move move,
                   int alpha, int beta, int depth, bool first) {
  Position& child = w.plyStack[1];
  CopyPosition(child, root);
  MakeMove(child, move);
  const int n = ExtendedRootDepth(r, root, child, move, depth);
  child.extended = (n >> 6) > (depth >> 6) ? 1 : 0;
  w.ply1TbHit = false;
  if (n < OnePly) return SearchLeaf(w, child, alpha, beta);
  int v = first ? -Search(w, -beta, -alpha, n - OnePly, 1)
                : -Search(w, -alpha - 1, -alpha, n - OnePly, 1);
  if (v == -TimeoutScore) return TimeoutScore;
  // A table win counts only if it keeps the root's own table score.
  if (w.ply1TbHit && v > DecisiveScore && v < w.rootTbScore) v = alpha;
  if (!first && alpha < v && v < beta) {
    v = -Search(w, -beta, -alpha, n - OnePly, 1);
    if (v == -TimeoutScore) return TimeoutScore;
  }
  return v;
}

// One pass over the moves not yet chosen this iteration inside (alpha,
// beta): the fail-soft best score, TimeoutScore on a timeout or a stop. The
// move that raised alpha last (the first move until one does), and its
// variation, go to the line; `chosen` is its index.
int SearchPass(SearchWorker& w, MultiPvRoot& r, const Position& root, int alpha, int beta,
               int depth, int lineIndex, int& chosen) {
  RootLine& line = r.lines[lineIndex];
  int best = -MateScore;
  int searched = 0;
  chosen = -1;
  for (int i = 0; i < r.moveCount && best < beta; ++i) {
    RootMove& rm = r.moves[i];
    if (rm.chosen) continue;
    w.nodeCount += 1;
    w.pollCounter += 1;
    searched += 1;
    if (w.iterationDepth > CurrentMoveReportDepth)
      w.reports.currentMove(w.reports.context, rm.move, searched, w.nodeCount);
    const int v = SearchRootMove(w, r, root, rm.move, alpha, beta, depth, searched == 1);
    if (v == TimeoutScore || StopSeen(w)) return TimeoutScore;
    rm.score = v;
    if (searched == 1 && w.iterationDepth > RootFailLowDepth) {
      if (lineIndex == 0) ExtendTimeOnRootFailLow(w, v);
      // Let the window widen without searching the other moves.
      if (v <= alpha) return v;
    }
    best = std::max(best, v);
    if (v > alpha || chosen < 0) {
      chosen = i;
      UpdatePv(w, 0, rm.move);
      std::memcpy(line.pv, w.pvTable[0], sizeof line.pv);
    }
    alpha = std::max(alpha, v);
  }
  return best;
}

// Line `lineIndex` of an iteration: the pass inside an aspiration window
// around the line's last score that widens as Think's does. TimeoutScore on
// a timeout or a stop.
int SearchLine(SearchWorker& w, MultiPvRoot& r, const Position& root, int lineIndex, int& chosen) {
  OpenRootWindow(w, w.iterationDepth == w.startDepth, r.lineScores[lineIndex]);
  const int depth = RootDepth(w.iterationDepth);
  for (int allowance = ReSearches;; --allowance) {
    const int score = SearchPass(w, r, root, w.rootAlpha, w.rootBeta, depth, lineIndex, chosen);
    if (!WidenRootWindow(w, score, allowance)) return score;
  }
}

// Plants a variation in the table so that the next iteration tries it first.
void PlantPv(SearchWorker& w, const Position& root, const Move* pv) {
  Position scratch = root;
  for (int i = 0; i <= MaxPly && pv[i] != 0; ++i) {
    TtStorePvMove(*w.transpositionTable, scratch.key, static_cast<int>(pv[i]));
    if (!MakeMove(scratch, pv[i])) break;
  }
}

// After an iteration: the lines sorted best first, the root moves in the
// lines' order followed by the others by their latest score, every line
// planted (the best last, so that it holds the root's entry).
void CloseIteration(SearchWorker& w, MultiPvRoot& r, const Position& root) {
  SortByScore(r.lines, r.lines + r.lineCount);
  for (int i = 0; i < r.lineCount; ++i) {
    RootMove* at = std::find_if(r.moves + i, r.moves + r.moveCount,
                                [&](const RootMove& rm) { return rm.move == r.lines[i].pv[0]; });
    std::rotate(r.moves + i, at, at + 1);
    r.lineScores[i] = r.lines[i].score;
  }
  SortByScore(r.moves + r.lineCount, r.moves + r.moveCount);
  for (int i = r.lineCount - 1; i >= 0; --i) PlantPv(w, root, r.lines[i].pv);
  std::memcpy(r.bestPv, r.lines[0].pv, sizeof r.bestPv);
}

} // namespace

int ThinkMultiPv(SearchWorker& w, HashTables& tables, const Game& game, const SearchLimits& limits,
                 const SearchReports& reports, const SearchOptions& options) {
  MultiPvRoot r;
  CollectRootMoves(w, game.rootPosition, options, r);
  // No move to choose from: the Classic search reports the mate or stalemate.
  if (r.moveCount == 0) return Think(w, tables, game, limits, reports);
  r.lineCount = std::clamp(options.multiPv, 1, r.moveCount);

  const Position root = BeginSearch(w, tables, game, limits, reports);
  // The table's move of the root (keyed with the game stage) goes first.
  const int hashMove = TtHashMove(tables.transpositionTable, root.key);
  for (int i = 0; i < r.moveCount; ++i)
    if (static_cast<int>(r.moves[i].move) == hashMove) r.moves[i].score = MateScore;
  SortByScore(r.moves, r.moves + r.moveCount);
  r.bestPv[0] = 0;
  r.lines[0].pv[0] = 0;
  for (w.iterationDepth = w.startDepth; w.iterationDepth <= MaxIterationDepth; ++w.iterationDepth) {
    if (w.iterationDepth > limits.maxDepth) break;
    reports.depth(reports.context, w.iterationDepth);
    if (StopSeen(w)) break;
    w.plyStack[0] = root;
    w.nodeCount += 1;
    for (int i = 0; i < r.moveCount; ++i) r.moves[i].chosen = false;
    bool timedOut = false;
    for (int i = 0; i < r.lineCount && !timedOut; ++i) {
      int chosen = -1;
      r.lines[i].score = SearchLine(w, r, root, i, chosen);
      timedOut = r.lines[i].score == TimeoutScore;
      if (!timedOut) r.moves[chosen].chosen = true;
    }
    // The first iteration cut short still offers its best move so far.
    if (timedOut) {
      if (r.bestPv[0] == 0) std::memcpy(r.bestPv, r.lines[0].pv, sizeof r.bestPv);
      break;
    }
    CloseIteration(w, r, root);
    if (reports.line != nullptr)
      for (int i = 0; i < r.lineCount; ++i)
        reports.line(reports.context, i, r.lineCount, r.lines[i].pv, r.lines[i].score, w.nodeCount);
    const int score = r.lines[0].score;
    reports.pv(reports.context, r.bestPv, score, w.nodeCount);
    w.prevIterationScore = score;
    w.lastCompletedDepth = w.iterationDepth;
    // A forced mate or tablebase result ends a single line's search.
    if (r.lineCount == 1 && (score > DecisiveScore || score < -DecisiveScore) &&
        w.iterationDepth > 2)
      break;
  }
  // The next search's start depth follows the best line, as after Think.
  std::memcpy(w.pvTable[0], r.bestPv, sizeof r.bestPv);
  return static_cast<int>(r.bestPv[0]);
}
