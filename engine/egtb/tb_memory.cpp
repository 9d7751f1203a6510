/*
 * Allocates with malloc and reports a failure on stdout, flushed at once.
 */
#include "egtb/tb_memory.h"

#include <cstdio>
#include <cstdlib>

void* TbAllocReported(size_t bytes) {
  void* memory = std::malloc(bytes);
  if (!memory) {
    std::printf("*** Cannot allocate %zu bytes of memory\n", bytes);
    std::fflush(stdout);
  }
  return memory;
}
