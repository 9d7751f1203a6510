// What the evaluation reads besides the position: the game stage (0..3), set
// once per search from the root, the working piece-square tables of that stage
// mapped to board squares, and the pawn-structure cache.
#pragma once

#include "board/position.h"

struct PawnTable;
struct EvalWeights;

struct EvalContext {
  int gameStage;
  int whitePst[7][64]; // Classic's
  int blackPst[7][64];
  int otherWhitePst[7][64]; // Modern's, or the tuner's weights once loaded
  int otherBlackPst[7][64];
  PawnTable* pawnTable;
};

// Sets the stage from the root's men and loads the tables of both Classic's
// and Modern's weights; the pawn table stays.
void SetGameStage(EvalContext& eval, const Position& root);
// Loads the other set of tables from `weights` for the stage already set.
void LoadOtherTables(EvalContext& eval, const EvalWeights& weights);
