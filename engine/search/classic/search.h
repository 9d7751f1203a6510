// The Classic principal-variation search: its nodes below the root, and one
// pass of the root over the moves a line may choose from.
#pragma once

#include "search/depth.h"
#include "search/search_state.h"

// Searches the worker's plyStack[ply] (ply > 0) to `depth`. Fail-soft score
// from the side to move's view, TimeoutScore when the time is up, 0 once a
// stop is seen.
int Search(SearchWorker& w, int alpha, int beta, DepthUnits depth, int ply);

// What one pass of the root searches, and the first move it searched.
struct RootPass {
  // The line that chooses the move: it takes the table's move of the root
  // first (else a shallower search finds one), extends the time, counts a
  // table win only if it keeps the root's table score, and stores the root's
  // entry. The other lines start with `hashMove`.
  bool firstLine = true;
  Move hashMove = 0;
  // Only these moves when there are any, and never the excluded ones (those
  // of the iteration's earlier lines).
  const Move* allowed = nullptr;
  int allowedCount = 0;
  const Move* excluded = nullptr;
  int excludedCount = 0;
  // Announces each root move; reports the variation each time it improves.
  bool reports = true;
  bool reportsPv = true;
  // Out: the first move searched, and the move that raised alpha last (0
  // when none did).
  Move firstMove = 0;
  Move bestMove = 0;
};

// Searches plyStack[0] to `depth` inside (alpha, beta): the fail-soft best
// score, TimeoutScore on a timeout or once a stop is seen. pvTable[0] holds
// the variation of the move that raised alpha last, and is emptied when none
// did; but in iterations deeper than RootFailLowDepth a first move at or
// below alpha ends the pass at once with its score (so that the window
// widens) and leaves pvTable[0] as it was.
int SearchRoot(SearchWorker& w, RootPass& pass, int alpha, int beta, DepthUnits depth);
