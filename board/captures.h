// Capture generation for the quiescence search: captures and queen promotions
// by a step whose exchange score exceeds CaptureThreshold.
#pragma once

#include "board/position.h"

extern int CaptureThreshold; // set by the quiescence search just before each call

void GenerateCaptures(const Position& pos, MoveList& list);
