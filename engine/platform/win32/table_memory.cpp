// Pages straight from the system, which hands them out zero-filled; each is
// touched once here, or the first probe of every page in a search would pay
// for it. Large pages would need the lock-memory privilege, which a chess
// program's user rarely holds, so the ordinary ones serve.
#include "platform/table_memory.h"

#include <windows.h>

#include <cstring>

void* ReserveTableMemory(size_t bytes) {
  return VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void* AllocTableMemory(size_t bytes) {
  void* memory = ReserveTableMemory(bytes);
  if (memory != nullptr) std::memset(memory, 0, bytes);
  return memory;
}

void FreeTableMemory(void* memory) {
  if (memory != nullptr) VirtualFree(memory, 0, MEM_RELEASE);
}
