// Engine-wide state owned by the entry points: the host's records and the
// flags that the host may touch from another thread during a search.
#pragma once

#include <atomic>
#include <cstdint>

#include "board/position.h"

struct HostSession {
  uint8_t* pvRecord;
  uint8_t* moveRecord;
  uint8_t* depthRecord;
  uint8_t* nodeRecord;
  uint8_t* settingsRecord;
};

extern HostSession Session;
extern int InitFlag;
// Written by Eng3/Eng4 callers on other threads while Eng9 runs.
extern std::atomic<int> SearchingFlag;
extern std::atomic<int> StopFlag;
extern uint32_t SearchStartTicks;
extern Position RootPosition;

inline bool StopRequested() {
  return StopFlag.load(std::memory_order_relaxed) != 0;
}
