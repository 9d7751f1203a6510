// The search driver: iterative deepening with aspiration windows.
#pragma once

#include "board/position.h"

// Searches root (a copy) and returns the first move of the principal variation,
// 0 if none. budget in centiseconds; gameLength indexes the root in GameKeys.
int Think(Position root, int budget, int gameLength);
