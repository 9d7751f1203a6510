/*
 * Defines the entry points' shared state, all zero at load.
 */
#include "host/session.h"

HostSession Session{};
int InitFlag = 0;
std::atomic<int> SearchingFlag{0};
std::atomic<int> StopFlag{0};
uint32_t SearchStartTicks = 0;
Position RootPosition{};
