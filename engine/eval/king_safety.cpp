// King safety, one side at a time from that side's own view.
#include "eval/king_safety.h"

#include "board/attacks.h"
#include "board/geometry.h"
#include "eval/weight_sets.h"

namespace {

// Castling and shelter of `side`'s king, from its view; sets the king's
// exposure to the weakness of the wing it is charged for last.
template <const EvalWeights& W>
int CastlingAndShelter(const Position& pos, const PawnHashEntry& entry, int side, int stage,
                       int& exposure) {
  const bool castled = pos.hasCastled[side] != 0;
  const int rights = side == WHITE ? CASTLE_WK | CASTLE_WQ : CASTLE_BK | CASTLE_BQ;
  const int kingside = side == WHITE ? entry.whiteKingsideWeakness : entry.blackKingsideWeakness;
  const int queenside = side == WHITE ? entry.whiteQueensideWeakness : entry.blackQueensideWeakness;
  const int kingFile = FileOf(KingSquare(pos, side));
  int value = 0;
  if (!castled) {
    value -= W.notCastledPenalty;
    if (stage == 0 && !(pos.castling & rights)) value -= W.castlingLostPenalty;
  }
  // A king still in the centre answers for both wings.
  if (kingFile >= 4 || !castled) {
    value -= kingside;
    exposure = kingside;
  }
  if (kingFile <= 3 || !castled) {
    value -= queenside;
    exposure = queenside;
  }
  return value;
}

// The enemy's attacks on the squares around the king on `king`, counted.
// Out of line: most evaluations never get here, and this loop's registers
// would otherwise be saved and restored on each of them.
[[gnu::noinline]] int AttacksAroundKing(const Position& pos, int king, int enemy) {
  const int kingRank = RankOf(king);
  const int kingFile = FileOf(king);
  int attacks = 0;
  for (int r = kingRank - 1; r <= kingRank + 1; ++r) {
    if (r < 0 || r > 7) continue;
    for (int f = kingFile - 1; f <= kingFile + 1; ++f) {
      if (f < 0 || f > 7 || (r == kingRank && f == kingFile)) continue;
      attacks += Attacks(r * 8 + f, pos, enemy, 0);
    }
  }
  return attacks;
}

// The enemy's attacks on the squares around `side`'s king, from its view.
template <const EvalWeights& W> int KingAttack(const Position& pos, int side, int exposure) {
  const int enemy = side ^ 1;
  const PieceList& queens = pos.pieceLists[enemy][QUEEN];
  const int king = KingSquare(pos, side);
  if (exposure <= W.kingExposureThreshold || queens.count == 0 ||
      Distance[king][queens.squares[1]] >= W.kingQueenDistanceLimit)
    return 0;
  return -W.kingAttackWeight * AttacksAroundKing(pos, king, enemy);
}

} // namespace

template <const EvalWeights& W, bool Traced>
int EvaluateKingSafety(const EvalContext& eval, const Position& pos, const PawnHashEntry& entry,
                       EvalTrace* trace) {
  int white = SidePst<W>(eval, WHITE)[KING][KingSquare(pos, WHITE)];
  int black = SidePst<W>(eval, BLACK)[KING][KingSquare(pos, BLACK)];
  if (eval.gameStage < 3) {
    int whiteExposure = 0;
    int blackExposure = 0;
    white += CastlingAndShelter<W>(pos, entry, WHITE, eval.gameStage, whiteExposure);
    black += CastlingAndShelter<W>(pos, entry, BLACK, eval.gameStage, blackExposure);
    white += KingAttack<W>(pos, WHITE, whiteExposure);
    black += KingAttack<W>(pos, BLACK, blackExposure);
  }
  if constexpr (Traced) {
    TraceAdd(trace, TermKingSafety, WHITE, white);
    TraceAdd(trace, TermKingSafety, BLACK, black);
  }
  return white - black;
}

#define KORVANE_KING_TERMS(W, Traced)                                                              \
  template int EvaluateKingSafety<W, Traced>(const EvalContext&, const Position&,                  \
                                             const PawnHashEntry&, EvalTrace*);
KORVANE_EVAL_INSTANCES(KORVANE_KING_TERMS)
