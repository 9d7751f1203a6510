// The network's inputs: one per man, kind and square as each side sees the
// board, and the inputs a move turns off and on.
#pragma once

#include <cstdint>

#include "board/position.h"

// The input of a man of `side` and `kind` (PAWN..KING) on `square` as
// `perspective` (a side) sees it: that side's own men first, then the
// other's, and Black sees the board with its ranks turned.
constexpr int NetworkFeature(int perspective, int side, int kind, int square) {
  return (side == perspective ? 0 : 384) + 64 * (kind - PAWN) +
         (perspective == WHITE ? square : square ^ 56);
}

struct ManOnSquare {
  int8_t side;
  int8_t kind;
  int8_t square;
};

// The men a move takes off and puts on the board: the mover leaves its
// square and arrives (promoted, perhaps); a capture or en passant removes
// the victim; castling moves the rook too. A null move changes nothing.
struct NetworkChanges {
  int8_t addedCount;
  int8_t removedCount;
  ManOnSquare added[2];
  ManOnSquare removed[2];
};

// The changes of `move`, read from the position before it.
NetworkChanges ChangesOfMove(const Position& before, Move move);
