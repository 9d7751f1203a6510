// The king term: the kings' square values, castling, the shelter of the king's
// wing and, for an exposed king with the enemy queen close, the enemy's attacks
// on the squares around it.
#pragma once

#include "board/position.h"
#include "eval/eval_trace.h"
#include "eval/pawns.h"

// White's view.
template <const EvalWeights& W, bool Traced>
int EvaluateKingSafety(const EvalContext& eval, const Position& pos, const PawnHashEntry& entry,
                       EvalTrace* trace);
inline int EvaluateKingSafety(const EvalContext& eval, const Position& pos,
                              const PawnHashEntry& entry) {
  return EvaluateKingSafety<ClassicWeights, false>(eval, pos, entry, nullptr);
}
