#include "search/principal_variation.h"

#include "board/make_move.h"
#include "board/notation.h"
#include "egtb/tb_adapter.h"
#include "search/scores.h"

void UpdatePv(SearchWorker& w, int ply, Move move) {
  Move* row = w.pvTable[ply];
  const Move* childRow = w.pvTable[ply + 1];
  row[ply] = move;
  int k = ply + 1;
  if (ply + 1 < w.iterationDepth) {
    for (; k <= MaxPly; ++k) {
      if (k >= w.iterationDepth && childRow[k] == 0) break;
      row[k] = childRow[k];
    }
  }
  if (k <= MaxPly) row[k] = 0;
}

void PlantPv(SearchWorker& w, const Position& root, const Move* pv) {
  Position scratch = root;
  for (int i = 0; i <= MaxPly && pv[i] != 0; ++i) {
    TtStorePvMove(*w.transpositionTable, scratch.key, static_cast<int>(pv[i]));
    if (!MakeMove(scratch, pv[i])) break;
  }
}

namespace {

bool IsLegal(const Position& pos, Move move) {
  MoveList legal;
  LegalMoves(pos, legal);
  for (int i = 0; i < legal.count; ++i)
    if (legal.entries[i].move == move) return true;
  return false;
}

// The move that keeps the tablebases' score of pos at `ply`, 0 when they do
// not know it.
Move TablebaseMove(const Position& pos, int ply) {
  if (MenOnBoard(pos) > TbMaxMen) return 0;
  const int score = TbProbePosition(pos, ply);
  if (score == TbNoResult) return 0;
  MoveList legal;
  LegalMoves(pos, legal);
  for (int i = 0; i < legal.count; ++i) {
    Position child = pos;
    MakeMove(child, legal.entries[i].move);
    const int reply = TbProbePosition(child, ply + 1);
    if (reply != TbNoResult && -reply == score) return legal.entries[i].move;
  }
  return 0;
}

bool IsMated(const Position& pos) {
  MoveList legal;
  return pos.inCheck && LegalMoves(pos, legal) == 0;
}

// The move of pos that leads to the mate `remaining` plies on (1 or 2: the
// mate itself, or a reply that is mated at once), 0 when none does or the
// mate is farther. It finds the end of a line whose mate the quiescence
// search found, or whose table entry did not take the node's move: the table
// knows no move there.
Move MoveToNearMate(const Position& pos, int remaining) {
  if (remaining < 1 || remaining > 2) return 0;
  MoveList legal;
  LegalMoves(pos, legal);
  for (int i = 0; i < legal.count; ++i) {
    Position child = pos;
    MakeMove(child, legal.entries[i].move);
    if (remaining == 1 ? IsMated(child) : MoveToNearMate(child, 1) != 0)
      return legal.entries[i].move;
  }
  return 0;
}

} // namespace

int CompleteMateLine(const TranspositionTable& tt, const Position& root, const Move* pv, int score,
                     Move* line) {
  Position pos = root;
  int length = 0;
  for (; length < MaxPly && pv[length] != 0 && IsLegal(pos, pv[length]); ++length) {
    line[length] = pv[length];
    MakeMove(pos, pv[length]);
  }
  line[length] = 0;
  const bool decisive = score > DecisiveScore || score < -DecisiveScore;
  const int plies = MateScore - (score > 0 ? score : -score);
  if (!decisive || plies > MaxPly || length >= plies) return length;

  const int given = length;
  while (length < plies) {
    Move next = TablebaseMove(pos, length);
    if (next == 0) {
      next = static_cast<Move>(TtHashMove(tt, pos.key));
      if (next != 0 && !IsLegal(pos, next)) next = 0;
    }
    if (next == 0) next = MoveToNearMate(pos, plies - length);
    if (next == 0) break;
    line[length++] = next;
    MakeMove(pos, next);
  }
  // A completion that does not end in the mate claimed is none.
  if (length != plies || !IsMated(pos)) length = given;
  line[length] = 0;
  return length;
}
