// The moves a search may choose at the root, as the options name them.
#pragma once

#include "board/position.h"
#include "search/search_options.h"

// Whether two move words name one move as a UCI move names it: from, to and
// promotion, whatever flags either word carries.
inline bool SameRootMove(Move a, Move b) {
  return (a & 0xFF00FFFFu) == (b & 0xFF00FFFFu);
}

// The legal moves of `root` that `searchMoves` names (every legal move when it
// names none of them, or is empty), as the generator writes them and in its
// order. Returns their count, 0 only when the root has no legal move.
int CollectRootMoves(const Position& root, const Move* searchMoves, int searchMoveCount,
                     Move* moves);
