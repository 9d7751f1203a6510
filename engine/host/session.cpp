#include "host/session.h"

EngineInstance Engine{};
std::atomic<int> SearchingFlag{0};
std::atomic<int> StopFlag{0};
