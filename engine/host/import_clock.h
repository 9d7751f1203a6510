// The host's clock fields, turned into the search's limits: time budget,
// remaining clock, depth limit and analysis flag.
#pragma once

#include <cstdint>

#include "search/limits.h"

constexpr int MinimumBudget = 350;

// The stop flag is the caller's to add.
SearchLimits ImportTimeControl(const uint8_t* record);
