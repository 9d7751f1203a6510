// Capture generation for the quiescence search: captures and queen promotions
// by a step whose exchange score exceeds the caller's threshold.
#pragma once

#include "board/position.h"

void GenerateCaptures(const Position& pos, MoveList& list, int threshold);
