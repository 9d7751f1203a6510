// Static evaluation in centipawns from the side to move's view. alpha and beta
// are the caller's window and only decide the lazy exit.
#pragma once

#include "board/position.h"
#include "eval/game_stage.h"

// With Classic's weights.
int Evaluate(const EvalContext& eval, const Position& pos, int alpha, int beta);
// The same terms with Modern's weights (tuned on the engine's own games); its
// pawn entries share the pawn table without answering Classic's lookups.
int EvaluateModern(const EvalContext& eval, const Position& pos, int alpha, int beta);
