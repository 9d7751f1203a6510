// The tablebase subsystem's state beside the catalogue: the index tables,
// the material lookup tree, the decoder work area and the block cache with
// the memory lent to it. Registration builds it, TbConfigure gives the cache
// its memory and TbShutdown frees all of it; the engine has one instance.
#pragma once

#include "egtb/block_cache.h"
#include "egtb/index_tables.h"

struct TbDecodeState; // egtb/decoder.h

struct TbTables {
  TbIndexTables index;
  int* materialTree;      // egtb/material_tree.cpp; null until built
  TbDecodeState* decoder; // allocated when a compressed half is registered
  TbBlockCache cache;
  void* cacheMemory; // lent to the cache from TbConfigure to TbShutdown
};

extern TbTables TheTables;
