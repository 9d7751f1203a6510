// The main principal-variation search and the storage it shares with the
// quiescence search and the driver: one position, one move list and one
// principal-variation row per ply, all fixed global storage.
#pragma once

#include "board/position.h"

constexpr int MateScore = 10000000;
constexpr int DecisiveScore = 5000000;
constexpr int TimeoutScore = -123456; // a sentinel, never a score

constexpr int CheckExtension = 48;
constexpr int SingleReplyExtension = 48;
constexpr int RecaptureExtension = 48;
constexpr int ThreatExtension = 48;
constexpr int PawnPushExtension = 48;
constexpr int NullMoveReduction = 128;
constexpr int FutilityDepthLimit = 192;

constexpr int MaxPly = 60;
extern Position PlyStack[MaxPly];
extern MoveList PlyMoveLists[MaxPly + 1];
extern Move PvTable[MaxPly + 1][MaxPly + 1];
// Set when a node at ply 1 took its score from the tablebases.
extern int Ply1TbHit;

// Searches PlyStack[ply] to `depth` (1/64 ply). Fail-soft score from the side
// to move's view, TimeoutScore when the time is up, 0 once a stop is seen.
int Search(int alpha, int beta, int depth, int ply);

// Makes PvTable[ply] the move followed by the child's row, bounded by the
// iteration depth.
void UpdatePv(int ply, Move move);
