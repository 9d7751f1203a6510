// Whole 2 MB pages, marked for transparent huge pages.
#include "platform/table_memory.h"

#include <sys/mman.h>

#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t HugePage = 2u << 20;

} // namespace

void* AllocTableMemory(size_t bytes) {
  const size_t rounded = (bytes + HugePage - 1) / HugePage * HugePage;
  void* memory = std::aligned_alloc(HugePage, rounded);
  if (memory == nullptr) return nullptr;
  madvise(memory, rounded, MADV_HUGEPAGE);
  std::memset(memory, 0, rounded);
  return memory;
}

void FreeTableMemory(void* memory) {
  std::free(memory);
}
