#include "search/mate_line.h"

#include "board/make_move.h"
#include "board/notation.h"
#include "egtb/tb_adapter.h"
#include "search/scores.h"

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
    if (next == 0) break;
    line[length++] = next;
    MakeMove(pos, next);
  }
  // A completion that does not end in the mate claimed is none.
  if (length != plies || !IsMated(pos)) length = given;
  line[length] = 0;
  return length;
}
