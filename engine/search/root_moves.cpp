/*
 * Keeps the generated moves that MakeMove accepts, then those the caller names, falling back to
 * every legal move when no name matches.
 */
#include "search/root_moves.h"

#include <algorithm>

#include "board/make_move.h"
#include "board/movegen.h"

int CollectRootMoves(const Position& root, const Move* searchMoves, int searchMoveCount,
                     Move* moves) {
  MoveList list;
  GenerateMoves(root, list);
  Move legal[MaxMoves];
  int legalCount = 0;
  for (int i = 0; i < list.count; ++i) {
    PickNext(list, i);
    Position child = root;
    if (MakeMove(child, list.entries[i].move)) legal[legalCount++] = list.entries[i].move;
  }
  const Move* listedEnd = searchMoves + searchMoveCount;
  int count = 0;
  // Looping over the legal moves, not the named ones, keeps the generator's order and flags and
  // takes a move named twice only once.
  for (int i = 0; i < legalCount; ++i)
    if (std::any_of(searchMoves, listedEnd, [&](Move m) { return SameRootMove(m, legal[i]); }))
      moves[count++] = legal[i];
  if (count > 0) return count;
  std::copy(legal, legal + legalCount, moves);
  return legalCount;
}
