// A console or a pipe cannot be polled alike, so a thread of its own reads the
// input, started by the first wait; it ends with the program.
#include "tools_platform/console_input.h"

#include <windows.h>

#include <cstring>

namespace {

// Set once a line or the end of the input has been read.
HANDLE LineOrEnd = nullptr;

DWORD WINAPI ReadInput(LPVOID) {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  char buffer[256];
  DWORD n = 0;
  while (ReadFile(input, buffer, sizeof buffer, &n, nullptr) && n > 0)
    if (std::memchr(buffer, '\n', n) || std::memchr(buffer, '\r', n)) break;
  SetEvent(LineOrEnd);
  return 0;
}

} // namespace

bool InputLineOrEnd(int timeoutMs) {
  static const bool started = [] {
    LineOrEnd = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    const HANDLE reader = CreateThread(nullptr, 0, ReadInput, nullptr, 0, nullptr);
    if (reader != nullptr) CloseHandle(reader);
    return reader != nullptr;
  }();
  return started && WaitForSingleObject(LineOrEnd, DWORD(timeoutMs)) == WAIT_OBJECT_0;
}
