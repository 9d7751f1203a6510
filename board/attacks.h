// Attack detection on the board alone (piece lists are not read). With
// stopAtFirst != 0 each returns 1 on the first attacker found, else the count
// (one per ray, no x-rays, plus one per knight).
#pragma once

#include "board/position.h"

int Attacks(int square, const Position& pos, int side, int stopAtFirst);
int AttacksDiagonal(int square, const Position& pos, int side, int stopAtFirst);
int AttacksOrthogonal(int square, const Position& pos, int side, int stopAtFirst);
int AttacksKnight(int square, const Position& pos, int side, int stopAtFirst);

// 1 when the king of `side` is attacked.
int InCheck(const Position& pos, int side);

// Whether the first man on ray `ray` (a RayDirection of board/rays.h) from
// square attacks it for `side`, by the rules of AttacksDiagonal or
// AttacksOrthogonal for that ray. Make-move uses it where only one line can
// have changed.
int AttacksAlongRay(int square, int ray, const Position& pos, int side);
