// Static exchange evaluation of a capture on `to` by the man on `from`.
#pragma once

#include "board/position.h"

int StaticExchange(int to, const Position& pos, int side, int from);

// Exactly StaticExchange(to, pos, side, from) >= 0, answered as soon as the
// exchange has settled it.
bool StaticExchangeNonNegative(int to, const Position& pos, int side, int from);
