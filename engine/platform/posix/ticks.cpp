#include "platform/ticks.h"

#include <chrono>

uint32_t MillisecondTicks() {
  using namespace std::chrono;
  return static_cast<uint32_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}
