// Draws by repetition and by the fifty-move rule, as every search style
// detects them: the worker's keys are the game's, then the current line's.
#pragma once

#include "board/hash_keys.h"
#include "search/search_state.h"

inline bool IsRepetition(const SearchWorker& w, HashKey key, int ply, int halfmoveClock) {
  for (int d = 2; d <= halfmoveClock; d += 2) {
    const int index = w.gameLength + ply - d;
    if (index < 1) break;
    if (w.gameKeys[index] == key) return true;
  }
  return false;
}

// Appends the node's key (without the stage's) to the line's keys; true when
// the fifty-move rule or a repetition makes the node a draw.
inline bool RecordAndCheckDraw(SearchWorker& w, const Position& pos, int ply) {
  const HashKey recorded = pos.key ^ StageKeys[w.eval.gameStage];
  w.gameKeys[w.gameLength + ply] = recorded;
  if (pos.halfmoveClock >= 100) return true;
  return IsRepetition(w, recorded, ply, pos.halfmoveClock);
}
