// The catalogue of the 145 tables (entry 0 is a placeholder) and the records
// shared by registration, indexing and the block cache.
#pragma once

#include <cstdint>
#include <cstdio>

// One side's men as the index functions read them: slot 0 the king, slots
// 1..3 the other men (pawns, knights, bishops, rooks, queens); free slots 0.
struct TbSideRecord {
  int kinds[4];
  int squares[4];
};

using TbIndexFunction = uint32_t (*)(const TbSideRecord& first, const TbSideRecord& second,
                                     int epSquare, int mirror);

struct TbBlockIndex; // egtb/decoder.h
struct TbCacheBlock; // egtb/block_cache.h

constexpr int TbTableCount = 145;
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
