// The tablebase subsystem's state beside the catalogue: the index tables,
// the registered halves, the material lookup tree, the decoder work area and
// the block cache with the memory lent to it. Registration builds it,
// TbConfigure gives the cache its memory and TbShutdown frees all of it; the
// engine has one instance.
#pragma once

#include <cstdint>
#include <cstdio>

#include "egtb/table_names.h"

constexpr int TbPlacementTypes = 6;       // the placement types of egtb/index_tables.h
constexpr int TbGroupKeys = 6 + 36 + 216; // one to three men's placement types

struct TbIndexTables {
  // [t][k * 64 + j]: the ordinal of j among the squares allowed to type t
  // when the other king stands on k, or TbNotPlaced.
  uint8_t* placementTable[TbPlacementTypes];
  // [t][k]: the number of squares allowed to type t with the other king on k.
  uint8_t placementCount[TbPlacementTypes][64];
  // [variant][group key]: the first index of each king pair (null for a
  // group no table needs) and the number of index values of the group.
  int32_t* groupOffsets[2][TbGroupKeys];
  int32_t groupTotal[2][TbGroupKeys];
  bool built;
};

struct TbCacheBlock; // one slot's entry, egtb/block_cache.cpp
struct TbBlockIndex; // egtb/decoder.h

constexpr int TbBucketCount = 32;

// What registration holds of one table half; the probe and the block cache
// read it.
struct TbHalfState {
  char* path;               // owned; null while the half is not registered
  FILE* file;               // opened lazily by the probe
  TbBlockIndex* blockIndex; // null for an uncompressed half
  TbCacheBlock** buckets;   // TbBucketCount chains of cached blocks
  uint32_t entries;         // the half's length, the catalogue's expected size
};

// The cache's slots in the memory lent by the adapter: their entries, then
// their data areas; links between entries are slot numbers.
struct TbBlockCache {
  uint32_t count = 0; // slots; 0 when the cache has no memory
  TbCacheBlock* blocks = nullptr;
  uint8_t* data = nullptr;
  uint32_t head = UINT32_MAX; // most recently used
  uint32_t tail = UINT32_MAX; // least recently used
  uint32_t freeList = UINT32_MAX;
};

struct TbDecodeState; // egtb/decoder.h

struct TbTables {
  TbIndexTables index;
  TbHalfState halves[TbTableCount + 1][2]; // [t][s] as the catalogue numbers them
  int* materialTree;                       // egtb/material_tree.cpp; null until built
  TbDecodeState* decoder;                  // allocated when a compressed half is registered
  TbBlockCache cache;
  void* cacheMemory; // lent to the cache from TbConfigure to TbShutdown
};

extern TbTables TheTables;

// Whether half (t, s) is registered, for those that read the halves through
// the probe.
inline bool TbHalfRegistered(int t, int s) {
  return TheTables.halves[t][s].path != nullptr;
}
