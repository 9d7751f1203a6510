// Classic's weights, in centipawns: the sources of ClassicWeights
// (eval/eval_weights.h). Compiled in; nothing changes them.
#pragma once

#include "board/position.h"

// Pawn structure.
constexpr int DoubledPawnPenalty = 3;   // per pair of pawns of one side on one file
constexpr int BackwardPawnPenalty = 8;  // no friendly pawn beside or behind on a neighbouring file
constexpr int BackwardPawnPressure = 4; // extra, when an enemy pawn watches or blocks its way
constexpr int IsolatedPawnPenalty = 10; // no friendly pawn on a neighbouring file
constexpr int PawnDuoBonus = 2;         // a friendly pawn beside it, one file towards h
constexpr int PassedPawnUnit = 11;      // unit of every passed-pawn term
constexpr int ConnectedPassersBonus = 200; // passers side by side on the sixth and seventh ranks

// Missing shelter pawns, added to the wing's weakness counter.
constexpr int ShelterPawnA = 8;
constexpr int ShelterPawnB = 10;
constexpr int ShelterPawnC = 10;
constexpr int ShelterPawnF = 12;
constexpr int ShelterPawnG = 10;
constexpr int ShelterPawnH = 10;

// King safety.
constexpr int NotCastledPenalty = 10;
constexpr int CastlingLostPenalty = 20; // extra, in stage 0, with no castling right left
constexpr int KingAttackWeight = 15;    // per enemy attack on a square next to an exposed king
constexpr int KingExposureThreshold = 25;
constexpr int KingQueenDistanceLimit = 3;

// Pieces.
constexpr int BishopPairBonus = 40;
constexpr int KnightOutpostFactor = 2;
constexpr int BishopOutpostFactor = 1;
constexpr int RookOpenFileBonus = 10;
constexpr int RookHalfOpenFileBonus = 5;
constexpr int RooksDoubledOpenBonus = 10;
constexpr int RooksDoubledHalfOpenBonus = 7;
constexpr int TrappedRookPenalty = 40;
constexpr int TrappedBishopPenalty = PieceValue[BISHOP] - 100;

// Half-width of the band around the window inside which the piece terms are
// still worth computing.
constexpr int LazyMargin = 150;

// Outpost squares in mask-bit order, and the weight of each bit.
constexpr int OutpostSquaresWhite[8] = {34, 35, 36, 37, 42, 43, 44, 45}; // c5..f5, c6..f6
constexpr int OutpostSquaresBlack[8] = {26, 27, 28, 29, 18, 19, 20, 21}; // c4..f4, c3..f3
constexpr int OutpostWeight[8] = {4, 5, 5, 4, 3, 6, 6, 3};
