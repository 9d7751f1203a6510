#include "search/classic/quiesce.h"

#include <algorithm>

#include "board/captures.h"
#include "board/hash_keys.h"
#include "board/make_move.h"
#include "eval/evaluate.h"
#include "eval/pawns.h"
#include "search/principal_variation.h"
#include "search/scores.h"

namespace {

constexpr int QuiescePlyLimit = 58;
constexpr int ThresholdMargin = 50;
constexpr int KingCaptureScore = DecisiveScore;

inline void ReplaceSquare(PieceList& list, int from, int to) {
  for (int i = 1; i <= list.count; ++i)
    if (list.squares[i] == from) {
      list.squares[i] = static_cast<int8_t>(to);
      return;
    }
}

inline void RemoveSquare(PieceList& list, int square) {
  for (int i = 1; i <= list.count; ++i)
    if (list.squares[i] == square) {
      list.squares[i] = list.squares[list.count];
      list.count -= 1;
      return;
    }
}

// Fetches the pawn entry of the child after `move` when the move changes the
// pawns; any other child reads this node's entry, which its evaluation has
// just brought into the cache.
inline void PrefetchChildPawns(const SearchWorker& w, const Position& pos, Move move) {
  if (pos.board[MoveFrom(move)].kind == PAWN || pos.board[MoveTo(move)].kind == PAWN)
    PawnPrefetch(*w.eval.pawnTable, PawnKeyAfterMove(pos, move), w.eval.gameStage);
}

} // namespace

int MakeCapture(Position& pos, Move move) {
  const int s = pos.sideToMove;
  const int o = s ^ 1;
  const int from = MoveFrom(move);
  const int to = MoveTo(move);
  const int victim = pos.board[to].kind;
  const int mover = pos.board[from].kind;
  // The pawn table's key only: the position's own key is not kept up to
  // date below the main search.
  pos.pawnKey = PawnKeyAfterMove(pos, move);
  ReplaceSquare(pos.pieceLists[s][mover], from, to);
  RemoveSquare(pos.pieceLists[o][victim], to);
  pos.material += PieceValue[victim];
  if (victim > PAWN) pos.pieceCount[o] -= 1;
  pos.board[to] = pos.board[from];
  pos.board[from] = BoardSquare{EMPTY, NO_SIDE};
  MoveOccupancy(pos, s, from, to);
  if (victim == PAWN) pos.pawns &= ~(uint64_t{1} << to);
  if (mover == PAWN) pos.pawns ^= (uint64_t{1} << from) | (uint64_t{1} << to);
  if (MoveFlags(move) & MOVE_PROMOTION) {
    const int kind = MovePromotion(move);
    pos.board[to].kind = static_cast<int8_t>(kind);
    pos.material += PieceValue[kind] - PieceValue[PAWN];
    pos.pieceCount[s] += 1;
    PieceList& list = pos.pieceLists[s][kind];
    list.count += 1;
    list.squares[list.count] = static_cast<int8_t>(to);
    RemoveSquare(pos.pieceLists[s][PAWN], to);
    pos.pawns &= ~(uint64_t{1} << to);
  }
  pos.sideToMove = o;
  pos.material = -pos.material;
  pos.epSquare = 0;
  pos.inCheck = 0;
  pos.halfmoveClock = 0;
  pos.lastMove = move;
  return 1;
}

int Quiesce(SearchWorker& w, int ply, int alpha, int beta) {
  const Position& pos = w.plyStack[ply];
  // A node that finds no better capture leaves no variation, never a stale one.
  w.pvTable[ply][ply] = 0;
  w.selDepth = std::max(w.selDepth, ply);
  const int eval = Evaluate(w.eval, pos, alpha, beta);
  if (ply >= QuiescePlyLimit) return eval;
  if (eval >= beta) return eval;
  if (eval > alpha) alpha = eval;
  int best = alpha;

  const int threshold = std::max(alpha - std::max(pos.material, eval) - ThresholdMargin, 0);
  MoveList& list = w.plyMoveLists[ply];
  GenerateCaptures(pos, list, threshold);

  // Each move is picked one step early (nothing reorders the list meanwhile)
  // so that the pawn entry its child looks up is on its way.
  if (list.count > 0) {
    PickNext(list, 0);
    PrefetchChildPawns(w, pos, list.entries[0].move);
  }
  for (int i = 0; i < list.count; ++i) {
    const Move move = list.entries[i].move;
    if (i + 1 < list.count) {
      PickNext(list, i + 1);
      PrefetchChildPawns(w, pos, list.entries[i + 1].move);
    }
    if (!CountNode(w)) return 0;
    w.pollCounter += 1;
    // The previous move left its king en prise.
    if (pos.board[MoveTo(move)].kind == KING) return KingCaptureScore;
    CopyPosition(w.plyStack[ply + 1], pos);
    MakeCapture(w.plyStack[ply + 1], move);
    const int v = -Quiesce(w, ply + 1, -beta, -alpha);
    if (v > alpha) {
      UpdatePv(w, ply, move);
      if (v >= beta) return v;
      alpha = v;
      best = v;
    }
    if (StopSeen(w)) return 0;
  }
  return best;
}
