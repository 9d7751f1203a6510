// The game stage (0..3), set once per search from the root, and the working
// piece-square tables of that stage mapped to board squares.
#pragma once

#include "board/position.h"

extern int GameStage;
extern int WhitePst[7][64];
extern int BlackPst[7][64];

void SetGameStage(const Position& root);
