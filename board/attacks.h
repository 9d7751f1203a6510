// Attack detection on the board alone (piece lists are not read). With
// stopAtFirst != 0 each returns 1 on the first attacker found, else the count
// (one per ray, no x-rays, plus one per knight).
#pragma once

#include "board/position.h"
#include "board/rays.h"

int Attacks(int square, const Position& pos, int side, int stopAtFirst);
int AttacksDiagonal(int square, const Position& pos, int side, int stopAtFirst);
int AttacksOrthogonal(int square, const Position& pos, int side, int stopAtFirst);
int AttacksKnight(int square, const Position& pos, int side, int stopAtFirst);

// 1 when the king of `side` is attacked.
int InCheck(const Position& pos, int side);

// Whether the first man on ray `ray` (a RayDirection of board/rays.h) from
// square attacks it for `side`, by the rules of AttacksDiagonal or
// AttacksOrthogonal for that ray. Make-move uses it where only one line can
// have changed; inline, as it runs for most moves.
inline int AttacksAlongRay(int square, int ray, const Position& pos, int side) {
  const int delta = RayDelta[ray];
  int t = square;
  for (int k = 1, length = Steps.rayLength[square][ray]; k <= length; ++k) {
    t += delta;
    const BoardSquare b = pos.board[t];
    if (b.side == NO_SIDE) continue;
    if (b.side != side) return 0;
    if (ray >= RAY_EAST) return b.kind == ROOK || b.kind == QUEEN || (k == 1 && b.kind == KING);
    const bool pawnSide =
        (ray == RAY_UP_RIGHT || ray == RAY_UP_LEFT) ? side == BLACK : side == WHITE;
    return b.kind == BISHOP || b.kind == QUEEN ||
           (k == 1 && (b.kind == KING || (b.kind == PAWN && pawnSide)));
  }
  return 0;
}
