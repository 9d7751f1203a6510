#include "host/session.h"

#include "search/lazy_smp.h"

EngineInstance Engine{};
std::atomic<int> SearchingFlag{0};
std::atomic<int> StopFlag{0};

namespace {

// Modern's tables outlive Eng2, since its histories carry over from one
// session to the next; they go when the module is unloaded (or the program
// that links the engine ends), so that a host that loads the module again
// and again loses no memory.
struct SessionTeardown {
  ~SessionTeardown() { FreeModernTables(Engine.helpers); }
};
SessionTeardown Teardown;

} // namespace
