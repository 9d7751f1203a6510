// Perft: counts legal move sequences through the search's own path,
// GenerateMoves then MakeMove on a copy (a refused move does not count).
#pragma once

#include <cstdint>

#include "board/position.h"

uint64_t Perft(const Position& pos, int depth);
