// Modern's weights. Written by bench/texel_tune.
#pragma once

#include "eval/eval_weights.h"

inline constexpr EvalWeights ModernWeights = MakeClassicWeights();
