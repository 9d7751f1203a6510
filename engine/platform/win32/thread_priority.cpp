/*
 * Drops the calling thread, and no other, to idle priority.
 */
#include "platform/thread_priority.h"

#include <windows.h>

void LowerThisThreadPriority() {
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_IDLE);
}
