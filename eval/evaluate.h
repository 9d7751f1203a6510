// Static evaluation in centipawns from the side to move's view. alpha and beta
// are the caller's window and only decide the lazy exit.
#pragma once

#include "board/position.h"

int Evaluate(const Position& pos, int alpha, int beta);
