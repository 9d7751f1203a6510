/*
 * Shows nothing: opening returns 0 and closing does nothing.
 */
#include "platform/notice.h"

int ShowNotice() {
  return 0;
}

void CloseNotice(int) {}
