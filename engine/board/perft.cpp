/*
 * Counts the leaves recursively, each move played on its own copy so that siblings start from the
 * same position.
 */
#include "board/perft.h"

#include "board/make_move.h"
#include "board/movegen.h"

uint64_t Perft(const Position& pos, int depth) {
  if (depth <= 0) return 1;
  MoveList list;
  GenerateMoves(pos, list);
  uint64_t nodes = 0;
  for (int i = 0; i < list.count; ++i) {
    Position next;
    CopyPosition(next, pos);
    if (!MakeMove(next, list.entries[i].move)) continue;
    // Equals Perft(next, 0) at depth 1, without the call.
    nodes += depth == 1 ? 1 : Perft(next, depth - 1);
  }
  return nodes;
}
