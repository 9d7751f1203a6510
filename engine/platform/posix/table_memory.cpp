// Whole 2 MB pages, marked for transparent huge pages.
#include "platform/table_memory.h"

#include <sys/mman.h>

#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t HugePage = 2u << 20;

size_t Rounded(size_t bytes) {
  return (bytes + HugePage - 1) / HugePage * HugePage;
}

} // namespace

void* ReserveTableMemory(size_t bytes) {
  void* memory = std::aligned_alloc(HugePage, Rounded(bytes));
  if (memory != nullptr) madvise(memory, Rounded(bytes), MADV_HUGEPAGE);
  return memory;
}

void* AllocTableMemory(size_t bytes) {
  void* memory = ReserveTableMemory(bytes);
  if (memory != nullptr) std::memset(memory, 0, Rounded(bytes));
  return memory;
}

void FreeTableMemory(void* memory) {
  std::free(memory);
}
