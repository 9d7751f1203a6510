// The tuner's door into the evaluation: a mutable set of weights and the
// evaluation with them.
#pragma once

#include "board/position.h"
#include "eval/eval_weights.h"
#include "eval/game_stage.h"

extern EvalWeights TunableWeights;

// Every term with TunableWeights from the side to move's view: no lazy exit,
// and the pawns scored afresh instead of looked up. The context's other
// tables must hold TunableWeights' (LoadOtherTables after SetGameStage and
// after each change of a table weight).
int EvaluateTunable(const EvalContext& eval, const Position& pos);
