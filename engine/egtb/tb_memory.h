// Memory for the tablebase subsystem's own tables.
#pragma once

#include <cstddef>

// Heap memory for registration and the index tables. On failure it prints
// "*** Cannot allocate N bytes of memory" and returns null: the caller leaves
// what needed it undone, and the host that loaded the engine keeps running.
void* TbAllocReported(size_t bytes);
