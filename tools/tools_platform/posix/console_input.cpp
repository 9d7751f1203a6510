/*
 * Polls the input, then consumes up to 256 bytes of it; an end or a failed read also counts as
 * true.
 */
#include "tools_platform/console_input.h"

#include <poll.h>
#include <unistd.h>

#include <cstring>

bool InputLineOrEnd(int timeoutMs) {
  pollfd input{STDIN_FILENO, POLLIN, 0};
  if (poll(&input, 1, timeoutMs) <= 0) return false;
  char buffer[256];
  const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
  return n <= 0 || std::memchr(buffer, '\n', static_cast<size_t>(n)) != nullptr;
}
