// The block cache: 8192-entry blocks of table halves in the memory lent by
// the adapter, found through 32 buckets per half and evicted least recently
// used first.
#include "egtb/block_cache.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "egtb/compressed_format.h"
#include "egtb/decoder.h"
#include "egtb/registration.h"
#include "egtb/tables.h"
#include "platform/files.h"

// Links are slot numbers rather than pointers so that an entry stays within
// its share of TbCacheSlotBytes on every platform; the data area of slot i is
// found from i.
struct TbCacheBlock {
  int32_t table;
  int32_t side;
  uint32_t first; // index of the block's first entry
  uint32_t older; // toward the least recently used end; in the free list, the next free slot
  uint32_t newer;
  uint32_t bucketNext;
  uint32_t bucketPrevious;
};

namespace {

constexpr uint32_t None = UINT32_MAX;
constexpr uint32_t BlockShift = 13;
constexpr size_t DataBytes = TbBlockSize + TbOutputSlack;
static_assert(sizeof(TbCacheBlock) + DataBytes <= TbCacheSlotBytes);
static_assert(DataBytes % alignof(TbCacheBlock) == 0);

TbBlockCache& Cache = TheTables.cache;

inline uint8_t* DataOf(uint32_t slot) {
  return Cache.data + size_t(slot) * DataBytes;
}
inline uint32_t SlotOf(const TbCacheBlock* e) {
  return uint32_t(e - Cache.blocks);
}
inline TbCacheBlock** ChainOf(const TbCacheBlock& e) {
  TbCacheBlock** buckets = TheTables.halves[e.table][e.side].buckets;
  return buckets ? &buckets[(e.first >> BlockShift) & (TbBucketCount - 1)] : nullptr;
}

void UnlinkRecency(TbCacheBlock& e) {
  if (e.newer != None)
    Cache.blocks[e.newer].older = e.older;
  else
    Cache.head = e.older;
  if (e.older != None)
    Cache.blocks[e.older].newer = e.newer;
  else
    Cache.tail = e.newer;
}

void PushHead(uint32_t slot) {
  TbCacheBlock& e = Cache.blocks[slot];
  e.newer = None;
  e.older = Cache.head;
  if (Cache.head != None)
    Cache.blocks[Cache.head].newer = slot;
  else
    Cache.tail = slot;
  Cache.head = slot;
}

void UnlinkChain(TbCacheBlock& e, TbCacheBlock** chain) {
  if (e.bucketPrevious != None)
    Cache.blocks[e.bucketPrevious].bucketNext = e.bucketNext;
  else if (chain)
    *chain = e.bucketNext != None ? &Cache.blocks[e.bucketNext] : nullptr;
  if (e.bucketNext != None) Cache.blocks[e.bucketNext].bucketPrevious = e.bucketPrevious;
}

void PushChain(uint32_t slot, TbCacheBlock** chain) {
  TbCacheBlock& e = Cache.blocks[slot];
  e.bucketPrevious = None;
  e.bucketNext = *chain ? SlotOf(*chain) : None;
  if (*chain) (*chain)->bucketPrevious = slot;
  *chain = &e;
}

constexpr int CannotOpen = -1;

// Reads block `first >> 13` of half (t, s) into the slot's data; 0 on
// success, else CannotOpen or the decoder's error code.
int FillBlock(int t, int s, uint32_t slot) {
  FILE* file = TbOpenHalf(t, s);
  if (file == nullptr) return CannotOpen;
  const uint32_t first = Cache.blocks[slot].first;
  uint8_t* data = DataOf(slot);
  TbBlockIndex* blockIndex = TheTables.halves[t][s].blockIndex;
  if (blockIndex == nullptr) {
    if (SeekFile(file, first, SEEK_SET) != 0) return TbErrBlockSeek;
    // A short read without error is the end of the file: the last block is shorter.
    const size_t got = std::fread(data, 1, TbBlockSize, file);
    return got == size_t(TbBlockSize) || !std::ferror(file) ? 0 : TbErrBlockRead;
  }
  if (TheTables.decoder == nullptr) return TbErrDecoderUnbound;
  TbDecoderInit(TheTables.decoder, data);
  const int error = TbLoadBlock(TheTables.decoder, blockIndex, file, first >> BlockShift);
  return error ? error : TbDecodeBlock(TheTables.decoder, blockIndex);
}

// The "*** " line of a half left out because one of its blocks failed.
void ReportFailedBlock(const char* path, uint32_t block, int error) {
  if (error == CannotOpen)
    std::printf("*** Cannot open %s; the table half is left out\n", path);
  else
    std::printf("*** %s: block %u %s; the table half is left out\n", path, block,
                error == TbErrPackedChecksum || error == TbErrDataChecksum ? "fails its checksum"
                : TbErrorClass(error) == TbClassDamaged                    ? "is damaged"
                                                                           : "cannot be read");
  std::fflush(stdout);
}

} // namespace

uint32_t TbCacheBlockCount() {
  return Cache.count;
}

int TbCacheSetup(void* memory, size_t bytes) {
  TbCloseFiles();
  Cache.count = 0;
  Cache.head = None;
  if (bytes < 32) return 0;
  // Entries need their alignment; memory from the heap has it already.
  const size_t skew = reinterpret_cast<uintptr_t>(memory) % alignof(TbCacheBlock);
  const size_t pad = skew ? alignof(TbCacheBlock) - skew : 0;
  if (bytes < pad) return 1;
  Cache.count = uint32_t(std::min<size_t>((bytes - pad) / TbCacheSlotBytes, None - 1));
  Cache.blocks = reinterpret_cast<TbCacheBlock*>(static_cast<uint8_t*>(memory) + pad);
  Cache.data = reinterpret_cast<uint8_t*>(Cache.blocks + Cache.count);
  TbCacheReset();
  return 1;
}

void TbCacheReset() {
  if (Cache.count == 0) return;
  TbCloseFiles();
  for (uint32_t i = 0; i < Cache.count; ++i)
    Cache.blocks[i] = TbCacheBlock{0, 0, 0, i + 1 < Cache.count ? i + 1 : None, None, None, None};
  for (int t = 1; t <= TbTableCount; ++t)
    for (const TbHalfState& h : TheTables.halves[t])
      if (h.buckets) std::memset(h.buckets, 0, TbBucketCount * sizeof *h.buckets);
  Cache.head = Cache.tail = None;
  Cache.freeList = 0;
}

int TbProbe(int t, int s, uint32_t index) {
  if (Cache.count == 0) return TbNoByte;
  const TbHalfState& h = TheTables.halves[t][s];
  TbCacheBlock** buckets = h.buckets;
  // Entries past the half's end are not stored in its file.
  if (buckets == nullptr || h.path == nullptr || index >= h.entries) return TbNoByte;
  const uint32_t first = index >> BlockShift << BlockShift;
  TbCacheBlock** chain = &buckets[(index >> BlockShift) & (TbBucketCount - 1)];

  for (TbCacheBlock* e = *chain; e;
       e = e->bucketNext != None ? &Cache.blocks[e->bucketNext] : nullptr) {
    if (e->first != first) continue;
    const uint32_t slot = SlotOf(e);
    if (slot != Cache.head) {
      UnlinkRecency(*e);
      PushHead(slot);
    }
    if (*chain != e) {
      UnlinkChain(*e, chain);
      PushChain(slot, chain);
    }
    return int8_t(DataOf(slot)[index - first]);
  }

  uint32_t slot = Cache.freeList;
  if (slot != None) {
    Cache.freeList = Cache.blocks[slot].older;
  } else {
    slot = Cache.tail;
    UnlinkRecency(Cache.blocks[slot]);
    UnlinkChain(Cache.blocks[slot], ChainOf(Cache.blocks[slot]));
  }
  TbCacheBlock& e = Cache.blocks[slot];
  e.table = t;
  e.side = s;
  e.first = first;
  if (const int error = FillBlock(t, s, slot)) {
    ReportFailedBlock(h.path, first >> BlockShift, error);
    TbDisableHalf(t, s);
    e.older = Cache.freeList;
    Cache.freeList = slot;
    return TbNoByte;
  }
  PushHead(slot);
  PushChain(slot, chain);
  return int8_t(DataOf(slot)[index - first]);
}
