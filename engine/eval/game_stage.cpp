// The game stage of the root and the piece-square tables it selects.
#include "eval/game_stage.h"

#include "eval/eval_weights.h"
#include "eval/modern_weights.h"

namespace {

// The tables are written from the owner's side with its eighth rank first:
// for Black that is the board's first rank, for White the ranks are mirrored.
void MapTables(const int (&tables)[7][64], int (&white)[7][64], int (&black)[7][64]) {
  for (int kind = PAWN; kind <= KING; ++kind) {
    for (int sq = 0; sq < 64; ++sq) {
      black[kind][sq] = tables[kind][sq];
      white[kind][sq] = tables[kind][sq ^ 56];
    }
  }
}

} // namespace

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
  MapTables(StageTables[stage], eval.whitePst, eval.blackPst);
  LoadOtherTables(eval, ModernWeights);
}

void LoadOtherTables(EvalContext& eval, const EvalWeights& weights) {
  MapTables(weights.stageTables[eval.gameStage], eval.otherWhitePst, eval.otherBlackPst);
}
