// The evaluation driver: material, the cached pawn structure, the king terms,
// a lazy exit when those already decide the node, then the pieces.
#include "eval/evaluate.h"

#include <cstring>
#include <initializer_list>

#include "eval/eval_trace.h"
#include "eval/king_safety.h"
#include "eval/pawns.h"
#include "eval/pieces.h"
#include "eval/weight_sets.h"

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

// The material balance, White's view: the position keeps Classic's up to date.
template <const EvalWeights& W> int Material(const Position& pos) {
  if constexpr (IsClassic<W>) {
    return pos.sideToMove == WHITE ? pos.material : -pos.material;
  } else {
    int s = 0;
    for (int kind = PAWN; kind < KING; ++kind)
      s += (pos.pieceLists[WHITE][kind].count - pos.pieceLists[BLACK][kind].count) *
           W.pieceValue[kind];
    return s;
  }
}

// The weights that are neither Classic's nor Modern's are the tuner's, which
// change between calls: their pawns are scored afresh each time.
template <const EvalWeights& W> constexpr bool UsesPawnTable = IsClassic<W>;
template <> constexpr bool UsesPawnTable<ModernWeights> = true;

template <const EvalWeights& W, bool Traced>
int EvaluateWith(const EvalContext& eval, const Position& pos, int alpha, int beta,
                 EvalTrace* trace) {
  const bool whiteToMove = pos.sideToMove == WHITE;
  int s = Material<W>(pos);

  PawnHashEntry fresh;
  const PawnHashEntry* pawns;
  if constexpr (Traced || !UsesPawnTable<W>) {
    // Each side's material as the trace shows it; the sum above uses the balance.
    // The pawns are scored afresh, for the trace to see each term and for the
    // tuner, whose weights an entry of the table would not follow.
    if constexpr (Traced)
      for (int side : {WHITE, BLACK})
        for (int kind = PAWN; kind < KING; ++kind)
          TraceAdd(trace, TermMaterial, side,
                   pos.pieceLists[side][kind].count * W.pieceValue[kind]);
    fresh.check = 0;
    s += EvaluatePawns<W, Traced>(eval, pos, fresh, trace);
    pawns = &fresh;
  } else {
    pawns = &LookUpPawns<W>(eval, pos);
    s += pawns->score;
  }

  // Most structures have no passed pawn, and the term's call is then skipped.
  if (Traced || (pawns->whitePassed | pawns->blackPassed) != 0)
    s += PassedPawnsWithKings<W, Traced>(eval, pos, *pawns, trace);
  s += TrappedBishops<W, Traced>(pos, trace);
  s += EvaluateKingSafety<W, Traced>(eval, pos, *pawns, trace);

  // Lazy exit: the pieces rarely move the sum by more than the margin.
  int v = CannotWinClamps<false>(pos, s, nullptr);
  if (!whiteToMove) v = -v;
  if (beta < v - W.lazyMargin || alpha > v + W.lazyMargin) {
    if constexpr (Traced) {
      CannotWinClamps<true>(pos, s, trace);
      trace->lazyExit = 1;
      trace->value = v;
    }
    return v;
  }

  s += PieceSquares<W, Traced>(eval, pos, KNIGHT, TermKnights, trace);
  s += Bishops<W, Traced>(eval, pos, trace);
  s += Outposts<W, Traced>(pos, *pawns, trace);
  s += Rooks<W, Traced>(eval, pos, *pawns, trace);
  s += PieceSquares<W, Traced>(eval, pos, QUEEN, TermQueens, trace);

  s = CannotWinClamps<Traced>(pos, s, trace);
  const int value = whiteToMove ? s : -s;
  if constexpr (Traced) trace->value = value;
  return value;
}

} // namespace

int Evaluate(const EvalContext& eval, const Position& pos, int alpha, int beta) {
  return EvaluateWith<ClassicWeights, false>(eval, pos, alpha, beta, nullptr);
}

int EvaluateModern(const EvalContext& eval, const Position& pos, int alpha, int beta) {
  return EvaluateWith<ModernWeights, false>(eval, pos, alpha, beta, nullptr);
}

EvalWeights TunableWeights = ClassicWeights;

int EvaluateTunable(const EvalContext& eval, const Position& pos) {
  // No window, so no lazy exit: the tuner fits every term.
  return EvaluateWith<TunableWeights, false>(eval, pos, -2000000000, 2000000000, nullptr);
}

int EvaluateTraced(const EvalContext& eval, const Position& pos, int alpha, int beta,
                   EvalTrace& trace) {
  std::memset(&trace, 0, sizeof trace);
  return EvaluateWith<ClassicWeights, true>(eval, pos, alpha, beta, &trace);
}

int EvaluateTracedModern(const EvalContext& eval, const Position& pos, int alpha, int beta,
                         EvalTrace& trace) {
  std::memset(&trace, 0, sizeof trace);
  return EvaluateWith<ModernWeights, true>(eval, pos, alpha, beta, &trace);
}
