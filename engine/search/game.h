// The game the search starts from: the root position and the key of every
// position played to reach it, for repetition detection.
#pragma once

#include "board/position.h"

constexpr int GameKeysSize = 601;

struct Game {
  Position rootPosition;
  // Entry 0 is never written; gameKeys[gameLength] is the root position's key.
  HashKey gameKeys[GameKeysSize];
  int gameLength = 1;
};
