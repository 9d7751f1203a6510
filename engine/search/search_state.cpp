/*
 * Builds a ply's principal variation from its child's.
 */
#include "search/search_state.h"

void UpdatePv(SearchWorker& w, int ply, Move move) {
  Move* row = w.pvTable[ply];
  const Move* childRow = w.pvTable[ply + 1];
  row[ply] = move;
  int k = ply + 1;
  if (ply + 1 < w.iterationDepth) {
    for (; k <= MaxPly; ++k) {
      // A zero ends the line only from iterationDepth on; earlier ones are copied.
      if (k >= w.iterationDepth && childRow[k] == 0) break;
      row[k] = childRow[k];
    }
  }
  if (k <= MaxPly) row[k] = 0;
}
