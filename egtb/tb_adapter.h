// The engine's view of the endgame tablebases.
#pragma once

#include "board/position.h"

// Men of the largest registered table; 0 when none is registered.
extern int TbMaxMen;

void TbConfigure();
void TbShutdown();
// Exact score from the side to move's view, or -1 for no result.
int TbProbePosition(const Position& pos, int ply);
