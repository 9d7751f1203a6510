// Static evaluation in centipawns from the side to move's view. alpha and beta
// are the caller's window and only decide the lazy exit.
#pragma once

#include "board/position.h"
#include "eval/game_stage.h"

int Evaluate(const EvalContext& eval, const Position& pos, int alpha, int beta);
