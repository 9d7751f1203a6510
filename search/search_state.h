// The state that the search driver, the main search, the quiescence search
// and the time control share: one position, one move list and one
// principal-variation row per ply (all fixed global storage), and the values
// of the current iteration. The values marked "kept" carry over from one
// search to the next.
#pragma once

#include "board/position.h"

constexpr int MaxPly = 60;
extern Position PlyStack[MaxPly];
extern MoveList PlyMoveLists[MaxPly + 1];
extern Move PvTable[MaxPly + 1][MaxPly + 1];

extern int IterationDepth;
extern int StartDepth;
extern int LastCompletedDepth; // kept
extern int PrevIterationScore; // kept
extern int RootAlpha;
extern int RootBeta;
extern int NodeCount;
extern int RootTbScore;
// Set when a node at ply 1 took its score from the tablebases.
extern int Ply1TbHit;

// Makes PvTable[ply] the move followed by the child's row, bounded by the
// iteration depth.
void UpdatePv(int ply, Move move);
