// What the evaluation reads besides the position: the game stage (0..3), set
// once per search from the root, the working piece-square tables of that stage
// mapped to board squares, and the pawn-structure cache.
#pragma once

#include "board/position.h"

struct PawnTable;

struct EvalContext {
  int gameStage;
  int whitePst[7][64];
  int blackPst[7][64];
  PawnTable* pawnTable;
};

// Sets the stage from the root's men and loads its tables; the pawn table stays.
void SetGameStage(EvalContext& eval, const Position& root);
