/*
 * Asks GlobalMemoryStatusEx, which fails unless dwLength is set first.
 */
#include "tools_platform/physical_memory.h"

#include <windows.h>

uint64_t PhysicalMemoryBytes() {
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  return GlobalMemoryStatusEx(&status) ? status.ullTotalPhys : 0;
}
