/*
 * Defines the per-ply storage and iteration values, and builds each principal variation by copying
 * the child's row upward.
 */
#include "search/search_state.h"

#include "search/scores.h"

Position PlyStack[MaxPly];
MoveList PlyMoveLists[MaxPly + 1];
Move PvTable[MaxPly + 1][MaxPly + 1];

int IterationDepth = 0;
int StartDepth = 1;
int LastCompletedDepth = 1;
int PrevIterationScore = 0;
int RootAlpha = -MateScore;
int RootBeta = MateScore;
int NodeCount = 0;
int RootTbScore = -1;
int Ply1TbHit = 0;

void UpdatePv(int ply, Move move) {
  Move* row = PvTable[ply];
  const Move* childRow = PvTable[ply + 1];
  row[ply] = move;
  int k = ply + 1;
  if (ply + 1 < IterationDepth) {
    for (; k <= MaxPly; ++k) {
      // Zeros below IterationDepth are copied too; from there on, the first zero ends the row.
      if (k >= IterationDepth && childRow[k] == 0) break;
      row[k] = childRow[k];
    }
  }
  if (k <= MaxPly) row[k] = 0;
}
