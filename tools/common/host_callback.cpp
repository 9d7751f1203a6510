/*
 * Func3 passes its arguments unchanged to the handler stored last, if there is one.
 */
#include "common/host_callback.h"

#include <utility>

namespace {

Func3Handler Handler;

} // namespace

void SetFunc3Handler(Func3Handler handler) {
  Handler = std::move(handler);
}

extern "C" void Func3(int code, int word16, int word8, void* record) {
  if (Handler) Handler(code, word16, word8, record);
}
