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

// Whether b, the first man on ray `ray` (a RayDirection of board/rays.h) from
// a square, attacks that square for `side`; `adjacent` when b stands next to
// it. The rules of AttacksDiagonal and AttacksOrthogonal for one ray.
inline bool FirstManAttacks(BoardSquare b, int ray, bool adjacent, int side) {
  if (b.side != side) return false;
  if (ray >= RAY_EAST) return b.kind == ROOK || b.kind == QUEEN || (adjacent && b.kind == KING);
  const bool pawnSide = (ray == RAY_UP_RIGHT || ray == RAY_UP_LEFT) ? side == BLACK : side == WHITE;
  return b.kind == BISHOP || b.kind == QUEEN ||
         (adjacent && (b.kind == KING || (b.kind == PAWN && pawnSide)));
}

// Whether the first man on ray `ray` from square attacks it for `side`, found
// through the record's occupied squares. Make-move uses it where only one line
// can have changed; inline, as it runs for most moves.
inline int AttacksAlongRay(int square, int ray, const Position& pos, int side) {
  const int t = FirstOccupied(pos.men, square, ray);
  return t >= 0 && FirstManAttacks(pos.board[t], ray, t == square + RayDelta[ray], side);
}
