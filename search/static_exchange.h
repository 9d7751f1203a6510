// Static exchange evaluation of a capture on `to` by the man on `from`.
#pragma once

#include "board/position.h"

int StaticExchange(int to, const Position& pos, int side, int from);
