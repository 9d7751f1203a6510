// Consistency check of a position record for tests and checked builds.
#pragma once

#include <string>

#include "board/position.h"

// "" when the record agrees with itself, else what is wrong: the key against
// a recomputation, the check flag, piece lists, counts and material against
// the board, the king in slot 1.
std::string CheckInvariants(const Position& pos);
