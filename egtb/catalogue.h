// The catalogue of the 145 tables (entry 0 is a placeholder): each table's
// number, name, index functions and sizes, and the state of its halves that
// registration owns and the block cache reads.
#pragma once

#include <cstdint>
#include <cstdio>

#include "egtb/indexing.h"

struct TbBlockIndex; // egtb/decoder.h
struct TbCacheBlock; // egtb/block_cache.h

constexpr int TbBucketCount = 32;

struct TbDescriptor {
  int32_t number;
  TbIndexFunction indexFunctions[2]; // [s]: s = 0 the first-named side to move
  char name[8];
  uint32_t expectedSize[2];
  char* path[2];               // owned; null while the half is not registered
  FILE* file[2];               // opened lazily by the probe
  TbBlockIndex* blockIndex[2]; // null for an uncompressed half
  TbCacheBlock** buckets[2];   // TbBucketCount chains of cached blocks
};

extern TbDescriptor TbCatalogue[TbTableCount + 1];
