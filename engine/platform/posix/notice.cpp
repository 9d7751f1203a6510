// The engine has no window of its own here, so there is no notice to show.
#include "platform/notice.h"

NoticeHandle ShowNotice() {
  return nullptr;
}

void CloseNotice(NoticeHandle) {}
