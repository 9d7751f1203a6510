// Static exchange evaluation of a capture on `to` by the man on `from`.
#pragma once

#include "board/position.h"

// The occupied squares, the knights' and White's men's squares of a board, as
// bit sets.
struct Occupancy {
  uint64_t men;
  uint64_t knights;
  uint64_t white;
};
Occupancy ReadOccupancy(const Position& pos);

int StaticExchange(int to, const Position& pos, int side, int from);
// The same with the position's occupancy read already: a generator scores
// all its captures with one reading.
int StaticExchange(int to, const Position& pos, int side, int from, const Occupancy& occupancy);

// Exactly StaticExchange(to, pos, side, from) >= 0, answered as soon as the
// exchange has settled it.
bool StaticExchangeNonNegative(int to, const Position& pos, int side, int from);
