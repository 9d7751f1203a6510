// Pages straight from the system, which hands them out zero-filled. Large
// pages would need the lock-memory privilege, which a chess program's user
// rarely holds, so the ordinary ones serve.
#include "platform/table_memory.h"

#include <windows.h>

void* AllocTableMemory(size_t bytes) {
  return VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void FreeTableMemory(void* memory) {
  if (memory != nullptr) VirtualFree(memory, 0, MEM_RELEASE);
}
