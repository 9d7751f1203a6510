// The engine's view of the endgame tablebases.
#pragma once

#include <cstdint>

#include "board/position.h"

// Men of the largest registered table; 0 when none is registered.
extern int TbMaxMen;

// Reads "Path" and "CacheSizeKB" of section "Tablebase" in "Velmoral.ini",
// registers the tables on that path and gives the block cache its memory.
void TbConfigure();
// The same with the two settings given as their texts: `path` the
// directories, `cacheSizeKb` the cache size in kilobytes ("" for the default).
void TbConfigureFrom(const char* path, const char* cacheSizeKb);
// Closes the table files and frees the cache and everything registration holds.
void TbShutdown();
// TbProbePosition's "no result": no exact score is -1 (draws are 0, wins and
// losses lie near +-10,000,000).
constexpr int TbNoResult = -1;
// TbScore's "no value": stored wins count down from it.
constexpr int TbNoScore = 32767;

// The cache sizes a "CacheSizeKB" text may ask for: smaller counts as the
// default, larger as the largest whose byte count still fits 32 bits.
constexpr uint32_t TbDefaultCacheKb = 1024;
constexpr uint32_t TbMaxCacheKb = 4194303;

// Exact score from the side to move's view, or TbNoResult.
int TbProbePosition(const Position& pos, int ply);

// The file TbProbePosition reads for a position, and how its data is guarded.
struct TbHalfFile {
  const char* path; // owned by registration, valid until the next one
  bool compressed;
  bool checksumsChecked; // block checksums follow TbChecksum and are checked
};
// False when no registered half holds the position.
bool TbHalfFor(const Position& pos, TbHalfFile& file);
// The 16-bit score of entry `index` of half (t, s), TbNoScore when none is available.
int TbScore(int t, int s, uint32_t index);
// The same score when the entry's stored byte `v` is already read.
int TbScoreOfByte(int t, int s, uint32_t index, int v);
// Where the catalogue keeps the value of pos: table t, half s and the index;
// false when no table of the catalogue holds its material. Registration is
// not needed.
bool TbLocate(const Position& pos, int& t, int& s, uint32_t& index);
// The cache size in kilobytes a "CacheSizeKB" text asks for.
uint32_t TbCacheKilobytes(const char* text);
