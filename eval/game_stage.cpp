// The game stage of the root and the piece-square tables it selects.
#include "eval/game_stage.h"

#include "eval/stage_tables.h"

void SetGameStage(EvalContext& eval, const Position& root) {
  const int pawns = root.pieceLists[WHITE][PAWN].count + root.pieceLists[BLACK][PAWN].count;
  const int men = root.pieceCount[WHITE] + root.pieceCount[BLACK];
  int stage = 3;
  if (pawns > 13 && men > 13)
    stage = 0;
  else if (pawns > 8 && men > 8)
    stage = 1;
  else if (pawns > 6 && men > 6)
    stage = 2;
  eval.gameStage = stage;

  // The tables are written from the owner's side with its eighth rank first:
  // for Black that is the board's first rank, for White the ranks are mirrored.
  for (int kind = PAWN; kind <= KING; ++kind) {
    for (int sq = 0; sq < 64; ++sq) {
      eval.blackPst[kind][sq] = StageTables[stage][kind][sq];
      eval.whitePst[kind][sq] = StageTables[stage][kind][sq ^ 56];
    }
  }
}
