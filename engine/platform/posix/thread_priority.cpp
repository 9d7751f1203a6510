#include "platform/thread_priority.h"

#include <pthread.h>
#include <sched.h>

void LowerThisThreadPriority() {
#ifdef SCHED_IDLE
  sched_param param{};
  pthread_setschedparam(pthread_self(), SCHED_IDLE, &param);
#endif
}
