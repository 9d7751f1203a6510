/*
 * Milliseconds since system start, wrapping to zero after about 49.7 days.
 */
#include "platform/ticks.h"

#include <windows.h>

uint32_t MillisecondTicks() {
  return GetTickCount();
}
