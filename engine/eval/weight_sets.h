// The weight sets every term function is compiled for, and the tables each
// reads from the context.
#pragma once

#include "eval/eval_weights.h"
#include "eval/game_stage.h"
#include "eval/modern_weights.h"
#include "eval/tunable_eval.h"

// Macro(W, Traced) is expanded once per instance the evaluation needs.
#define KORVANE_EVAL_INSTANCES(Macro)                                                              \
  Macro(ClassicWeights, false) Macro(ClassicWeights, true) Macro(ModernWeights, false)             \
      Macro(ModernWeights, true) Macro(TunableWeights, false)

// The piece-square tables of `side` for the weights W, mapped to board squares
// for the context's stage: Classic's set or the other one (Modern's, unless
// the tuner has loaded its own).
template <const EvalWeights& W> const int (&SidePst(const EvalContext& eval, int side))[7][64] {
  if constexpr (IsClassic<W>)
    return side == WHITE ? eval.whitePst : eval.blackPst;
  else
    return side == WHITE ? eval.otherWhitePst : eval.otherBlackPst;
}
