// Millisecond tick count from a monotonic clock (wraps at 2^32 like the
// platform's counter).
#pragma once

#include <cstdint>

uint32_t GetTickCount();
