/*
 * Lists the men a move takes off and puts on, reading everything from the board as it stood before
 * the move.
 */
#include "eval/network_features.h"

namespace {

inline void Add(NetworkChanges& changes, int side, int kind, int square) {
  changes.added[changes.addedCount++] = {static_cast<int8_t>(side), static_cast<int8_t>(kind),
                                         static_cast<int8_t>(square)};
}

inline void Remove(NetworkChanges& changes, int side, int kind, int square) {
  changes.removed[changes.removedCount++] = {static_cast<int8_t>(side), static_cast<int8_t>(kind),
                                             static_cast<int8_t>(square)};
}

} // namespace

NetworkChanges ChangesOfMove(const Position& before, Move move) {
  // The counts must start at 0, because Add and Remove use them as the next free index.
  NetworkChanges changes{};
  const int from = MoveFrom(move), to = MoveTo(move), flags = MoveFlags(move);
  const BoardSquare mover = before.board[from];
  const int s = mover.side;
  Remove(changes, s, mover.kind, from);
  Add(changes, s, (flags & MOVE_PROMOTION) ? MovePromotion(move) : mover.kind, to);
  // A capture is read from the board, as make-move decides it.
  const BoardSquare victim = before.board[to];
  if (victim.kind != EMPTY) Remove(changes, victim.side, victim.kind, to);
  // The target square is empty, so the capture test above finds nothing. The victim stands one
  // rank behind it: White arriving on 43 removes the pawn on 35.
  if (flags & MOVE_EP) Remove(changes, s ^ 1, PAWN, s == WHITE ? to - 8 : to + 8);
  // Castling: the rook comes from its corner to the square the king passed.
  if (flags & MOVE_CASTLE) {
    // King from 4 to 6 moves the rook from 7 to 5; king from 4 to 2 moves it from 0 to 3.
    Remove(changes, s, ROOK, to > from ? to + 1 : to - 2);
    Add(changes, s, ROOK, (from + to) / 2);
  }
  return changes;
}
