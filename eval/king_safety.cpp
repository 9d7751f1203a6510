// King safety, one side at a time from that side's own view.
#include "eval/king_safety.h"

#include "board/attacks.h"
#include "board/geometry.h"
#include "eval/eval_params.h"

namespace {

// Castling and shelter of `side`'s king, from its view; sets the king's
// exposure to the weakness of the wing it is charged for last.
int CastlingAndShelter(const Position& pos, const PawnHashEntry& entry, int side, int stage,
                       int& exposure) {
  const bool castled = pos.hasCastled[side] != 0;
  const int rights = side == WHITE ? CASTLE_WK | CASTLE_WQ : CASTLE_BK | CASTLE_BQ;
  const int kingside = side == WHITE ? entry.whiteKingsideWeakness : entry.blackKingsideWeakness;
  const int queenside = side == WHITE ? entry.whiteQueensideWeakness : entry.blackQueensideWeakness;
  const int kingFile = FileOf(KingSquare(pos, side));
  int value = 0;
  if (!castled) {
    value -= NotCastledPenalty;
    if (stage == 0 && !(pos.castling & rights)) value -= CastlingLostPenalty;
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

// The enemy's attacks on the squares around `side`'s king, from its view.
int KingAttack(const Position& pos, int side, int exposure) {
  const int enemy = side ^ 1;
  const PieceList& queens = pos.pieceLists[enemy][QUEEN];
  const int king = KingSquare(pos, side);
  if (exposure <= KingExposureThreshold || queens.count == 0 ||
      Distance[king][queens.squares[1]] >= KingQueenDistanceLimit)
    return 0;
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
  return -KingAttackWeight * attacks;
}

} // namespace

template <bool Traced>
int EvaluateKingSafety(const EvalContext& eval, const Position& pos, const PawnHashEntry& entry,
                       EvalTrace* trace) {
  int white = eval.whitePst[KING][KingSquare(pos, WHITE)];
  int black = eval.blackPst[KING][KingSquare(pos, BLACK)];
  if (eval.gameStage < 3) {
    int whiteExposure = 0;
    int blackExposure = 0;
    white += CastlingAndShelter(pos, entry, WHITE, eval.gameStage, whiteExposure);
    black += CastlingAndShelter(pos, entry, BLACK, eval.gameStage, blackExposure);
    white += KingAttack(pos, WHITE, whiteExposure);
    black += KingAttack(pos, BLACK, blackExposure);
  }
  if constexpr (Traced) {
    TraceAdd(trace, TermKingSafety, WHITE, white);
    TraceAdd(trace, TermKingSafety, BLACK, black);
  }
  return white - black;
}

template int EvaluateKingSafety<false>(const EvalContext&, const Position&, const PawnHashEntry&,
                                       EvalTrace*);
template int EvaluateKingSafety<true>(const EvalContext&, const Position&, const PawnHashEntry&,
                                      EvalTrace*);
