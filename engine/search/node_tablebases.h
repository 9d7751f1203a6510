// The tablebases at a node of either style's search.
#pragma once

#include "egtb/tb_adapter.h"
#include "search/search_state.h"

// In the later stages: two bare kings are a draw, and a position of few enough
// men takes its score from the tablebases; TbNoResult when the node is to be
// searched on. Counts the hit, and marks one at ply 1 for the root's rule on
// table wins.
inline int ProbeTablebases(SearchWorker& w, const Position& pos, int ply) {
  if (w.eval.gameStage <= 1) return TbNoResult;
  const int men = MenOnBoard(pos);
  if (men == 2) return 0;
  if (men > TbMaxMen) return TbNoResult;
  const int tb = TbProbePosition(pos, ply);
  if (tb == TbNoResult) return TbNoResult;
  w.tbHits += 1;
  if (ply == 1) w.ply1TbHit = true;
  return tb;
}
