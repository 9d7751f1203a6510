// The block cache through which every stored tablebase value is read.
#pragma once

#include <cstddef>
#include <cstdint>

// Every slot of the cache costs this much of the memory handed to
// TbCacheSetup: its entry and 8192 + 36 bytes of data.
constexpr size_t TbCacheSlotBytes = 8260;

int TbCacheSetup(void* memory, size_t bytes);
void TbCacheReset();
// What TbProbe returns when no value can be had; no stored byte means it.
constexpr int TbNoByte = 127;

// The stored byte of entry `index` of half (t, s) as a signed value;
// TbNoByte when no value can be had.
int TbProbe(int t, int s, uint32_t index);
// Slots of the current cache memory; 0 when the cache has none.
uint32_t TbCacheBlockCount();
