// Copy-make: MakeMove turns pos into its successor in place. It returns 0 for a
// move that leaves the mover's king attacked, an impossible castling or a
// promotion to a tenth man of one kind (a piece list holds nine), and may
// then leave pos half made: callers always work on a copy.
#pragma once

#include "board/position.h"

int MakeMove(Position& pos, Move move);
