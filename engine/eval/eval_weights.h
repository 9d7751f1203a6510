// Every weight of the evaluation in one record, so that one set of term
// functions serves weights of several origins: Classic's (the compiled-in
// constants below), Modern's (eval/modern_weights.h, written by the tuner) and
// the tuner's working copy. The term functions take the record as a template
// argument, so a constant instance folds into the code as plain numbers.
#pragma once

#include "board/position.h"
#include "eval/eval_params.h"
#include "eval/stage_tables.h"

struct EvalWeights {
  int pieceValue[7]; // by kind; Classic's are the board's PieceValue
  // Pawn structure.
  int doubledPawnPenalty;
  int backwardPawnPenalty;
  int backwardPawnPressure;
  int isolatedPawnPenalty;
  int pawnDuoBonus;
  int passedPawnUnit;
  int connectedPassersBonus;
  // Missing shelter pawns.
  int shelterPawnA;
  int shelterPawnB;
  int shelterPawnC;
  int shelterPawnF;
  int shelterPawnG;
  int shelterPawnH;
  // King safety.
  int notCastledPenalty;
  int castlingLostPenalty;
  int kingAttackWeight;
  int kingExposureThreshold;
  int kingQueenDistanceLimit;
  // Pieces.
  int bishopPairBonus;
  int knightOutpostFactor;
  int bishopOutpostFactor;
  int rookOpenFileBonus;
  int rookHalfOpenFileBonus;
  int rooksDoubledOpenBonus;
  int rooksDoubledHalfOpenBonus;
  int trappedRookPenalty;
  int trappedBishopPenalty;
  int lazyMargin;
  int outpostWeight[8];
  int stageTables[4][7][64]; // laid out as StageTables
};

constexpr EvalWeights MakeClassicWeights() {
  EvalWeights w{
      {PieceValue[0], PieceValue[1], PieceValue[2], PieceValue[3], PieceValue[4], PieceValue[5],
       PieceValue[6]},
      DoubledPawnPenalty,
      BackwardPawnPenalty,
      BackwardPawnPressure,
      IsolatedPawnPenalty,
      PawnDuoBonus,
      PassedPawnUnit,
      ConnectedPassersBonus,
      ShelterPawnA,
      ShelterPawnB,
      ShelterPawnC,
      ShelterPawnF,
      ShelterPawnG,
      ShelterPawnH,
      NotCastledPenalty,
      CastlingLostPenalty,
      KingAttackWeight,
      KingExposureThreshold,
      KingQueenDistanceLimit,
      BishopPairBonus,
      KnightOutpostFactor,
      BishopOutpostFactor,
      RookOpenFileBonus,
      RookHalfOpenFileBonus,
      RooksDoubledOpenBonus,
      RooksDoubledHalfOpenBonus,
      TrappedRookPenalty,
      TrappedBishopPenalty,
      LazyMargin,
      {},
      {},
  };
  for (int k = 0; k < 8; ++k) w.outpostWeight[k] = OutpostWeight[k];
  for (int stage = 0; stage < 4; ++stage)
    for (int kind = 0; kind < 7; ++kind)
      for (int sq = 0; sq < 64; ++sq) w.stageTables[stage][kind][sq] = StageTables[stage][kind][sq];
  return w;
}

inline constexpr EvalWeights ClassicWeights = MakeClassicWeights();

// Whether a term function is compiled for Classic's weights, whose material
// balance and piece-square tables the position and the context hold ready.
template <const EvalWeights& W> inline constexpr bool IsClassic = false;
template <> inline constexpr bool IsClassic<ClassicWeights> = true;
