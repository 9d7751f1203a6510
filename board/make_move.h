// Copy-make: MakeMove turns pos into its successor in place. It returns 0 for a
// move that leaves the mover's king attacked (or an impossible castling), and
// may then leave pos half made: callers always work on a copy.
#pragma once

#include "board/position.h"

int MakeMove(Position& pos, Move move);
