// Capture-only search at the leaves of the main search.
#pragma once

#include "board/position.h"
#include "search/search_state.h"

// Score of the worker's plyStack[ply] from the side to move's view; 0 once a
// stop is seen.
int Quiesce(SearchWorker& w, int ply, int alpha, int beta);

// Plays a capture or promotion from GenerateCaptures, keeping only what the
// quiescence search reads (no key, castling or check status). Always 1.
int MakeCapture(Position& pos, Move move);
