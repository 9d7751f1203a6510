// The block cache through which every stored tablebase value is read.
#pragma once

#include <cstddef>
#include <cstdint>

int TbCacheSetup(void* memory, size_t bytes);
void TbCacheReset();
void TbCloseFiles();
// The stored byte of entry `index` of half (t, s) as a signed value; 127 when
// no value can be had.
int TbProbe(int t, int s, uint32_t index);
// Frees what registration and the index tables hold; always 1.
int TbReleaseAll();
