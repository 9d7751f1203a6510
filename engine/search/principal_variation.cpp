/*
 * Rows are indexed by ply from the root, so a child's entries copy across at the same index.
 */
#include "search/principal_variation.h"

#include "board/make_move.h"

void UpdatePv(SearchWorker& w, int ply, Move move) {
  Move* row = w.pvTable[ply];
  const Move* childRow = w.pvTable[ply + 1];
  row[ply] = move;
  int k = ply + 1;
  if (ply + 1 < w.iterationDepth) {
    for (; k <= MaxPly; ++k) {
      if (k >= w.iterationDepth && childRow[k] == 0) break;
      row[k] = childRow[k];
    }
  }
  if (k <= MaxPly) row[k] = 0;
}

void PlantPv(SearchWorker& w, const Position& root, const Move* pv) {
  Position scratch = root;
  for (int i = 0; i <= MaxPly && pv[i] != 0; ++i) {
    // Stored before MakeMove moves scratch on, so each move sits under the position it is played
    // from.
    TtStorePvMove(*w.transpositionTable, scratch.key, static_cast<int>(pv[i]));
    if (!MakeMove(scratch, pv[i])) break;
  }
}
