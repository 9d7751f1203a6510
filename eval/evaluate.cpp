// The evaluation driver: material, the cached pawn structure, the king terms,
// a lazy exit when those already decide the node, then the pieces.
#include "eval/evaluate.h"

#include <cstring>
#include <initializer_list>

#include "eval/eval_params.h"
#include "eval/eval_trace.h"
#include "eval/king_safety.h"
#include "eval/pawns.h"
#include "eval/pieces.h"

namespace {

// A side with only its king and at most one minor piece cannot win, so the
// sum (White's view) never favours it.
template <bool Traced> int CannotWinClamps(const Position& pos, int s, EvalTrace* trace) {
  auto cannotWin = [&pos](int side) {
    const PieceList* lists = pos.pieceLists[side];
    return pos.pieceCount[side] < 3 && lists[PAWN].count == 0 && lists[ROOK].count == 0 &&
           lists[QUEEN].count == 0;
  };
  if (cannotWin(WHITE) && s > 0) {
    if constexpr (Traced) TraceAdd(trace, TermClamps, WHITE, -s);
    s = 0;
  }
  if (cannotWin(BLACK) && s < 0) {
    if constexpr (Traced) TraceAdd(trace, TermClamps, BLACK, s);
    s = 0;
  }
  return s;
}

template <bool Traced>
int EvaluateWith(const EvalContext& eval, const Position& pos, int alpha, int beta,
                 EvalTrace* trace) {
  const bool whiteToMove = pos.sideToMove == WHITE;
  int s = whiteToMove ? pos.material : -pos.material;

  PawnHashEntry traced;
  const PawnHashEntry* pawns;
  if constexpr (Traced) {
    // Each side's material as the trace shows it; the sum above uses the balance.
    for (int side : {WHITE, BLACK})
      for (int kind = PAWN; kind < KING; ++kind)
        TraceAdd(trace, TermMaterial, side, pos.pieceLists[side][kind].count * PieceValue[kind]);
    // The same entry the table would hold, computed afresh so that the trace
    // sees each term.
    traced.check = 0;
    s += EvaluatePawns<true>(eval, pos, traced, trace);
    pawns = &traced;
  } else {
    pawns = &LookUpPawns(eval, pos);
    s += pawns->score;
  }

  s += PassedPawnsWithKings<Traced>(eval, pos, *pawns, trace);
  s += TrappedBishops<Traced>(pos, trace);
  s += EvaluateKingSafety<Traced>(eval, pos, *pawns, trace);

  // Lazy exit: the pieces rarely move the sum by more than the margin.
  int v = CannotWinClamps<false>(pos, s, nullptr);
  if (!whiteToMove) v = -v;
  if (beta < v - LazyMargin || alpha > v + LazyMargin) {
    if constexpr (Traced) {
      CannotWinClamps<true>(pos, s, trace);
      trace->lazyExit = 1;
      trace->value = v;
    }
    return v;
  }

  s += PieceSquares<Traced>(eval, pos, KNIGHT, TermKnights, trace);
  s += Bishops<Traced>(eval, pos, trace);
  s += Outposts<Traced>(pos, *pawns, trace);
  s += Rooks<Traced>(eval, pos, *pawns, trace);
  s += PieceSquares<Traced>(eval, pos, QUEEN, TermQueens, trace);

  s = CannotWinClamps<Traced>(pos, s, trace);
  const int value = whiteToMove ? s : -s;
  if constexpr (Traced) trace->value = value;
  return value;
}

} // namespace

int Evaluate(const EvalContext& eval, const Position& pos, int alpha, int beta) {
  return EvaluateWith<false>(eval, pos, alpha, beta, nullptr);
}

int EvaluateTraced(const EvalContext& eval, const Position& pos, int alpha, int beta,
                   EvalTrace& trace) {
  std::memset(&trace, 0, sizeof trace);
  return EvaluateWith<true>(eval, pos, alpha, beta, &trace);
}
