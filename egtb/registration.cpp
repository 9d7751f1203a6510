/*
 * Wraps malloc with a printed message on failure; callers must test for null.
 */
#include "egtb/registration.h"

#include <cstdio>
#include <cstdlib>

void* TbAllocOrDie(size_t bytes) {
  void* memory = std::malloc(bytes);
  if (!memory) std::printf("*** Cannot allocate %zu bytes of memory\n", bytes);
  return memory;
}
