/*
 * Turns the 0 that pipe returns on success into true.
 */
#include "tools_platform/pipe.h"

#include <unistd.h>

bool OpenPipe(int fds[2]) {
  return pipe(fds) == 0;
}
