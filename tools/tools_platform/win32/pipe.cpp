#include "tools_platform/pipe.h"

#include <fcntl.h>
#include <io.h>

namespace {

constexpr unsigned PipeBytes = 64 * 1024;

} // namespace

// Binary: the reader splits lines itself.
bool OpenPipe(int fds[2]) {
  return _pipe(fds, PipeBytes, _O_BINARY) == 0;
}
