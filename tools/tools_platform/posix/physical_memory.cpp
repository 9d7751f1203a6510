/*
 * Multiplies page count by page size in 64 bits; sysconf's -1 gives 0.
 */
#include "tools_platform/physical_memory.h"

#include <unistd.h>

uint64_t PhysicalMemoryBytes() {
  const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
  return pages > 0 && pageSize > 0 ? uint64_t(pages) * uint64_t(pageSize) : 0;
}
