#include "egtb/tb_adapter.h"

#include <cctype>
#include <cstdlib>

#include "egtb/block_cache.h"
#include "egtb/catalogue.h"
#include "egtb/decoder.h"
#include "egtb/indexing.h"
#include "egtb/material_tree.h"
#include "egtb/registration.h"
#include "platform/profile.h"

int TbMaxMen = 0;

namespace {

constexpr const char* ConfigFile = "Velmoral.ini";
constexpr const char* ConfigSection = "Tablebase";
constexpr int PathBufferSize = 510;
constexpr uint32_t DefaultCacheKb = 1024;
// The largest cache whose byte count still fits 32 bits.
constexpr uint32_t MaxCacheKb = 4194303;

constexpr int NoValue = 32767;

// Seven positions of "kppkp" with the single pawn's side to move are lost in
// more moves than a stored byte can express; their score is fixed here.
constexpr uint32_t KppkpFixedIndexes[7] = {56802428, 56811076, 56849992, 56858640,
                                           59592489, 67775659, 71071628};
constexpr int KppkpFixedScore = -32639;

void* CacheMemory = nullptr;

void ReleaseCache() {
  TbCacheSetup(nullptr, 0);
  std::free(CacheMemory);
  CacheMemory = nullptr;
}

} // namespace

uint32_t TbCacheKilobytes(const char* text) {
  if (!text || !*text) return DefaultCacheKb;
  while (std::isspace(static_cast<unsigned char>(*text))) ++text;
  uint64_t kb = 0;
  for (; std::isdigit(static_cast<unsigned char>(*text)) && kb <= MaxCacheKb; ++text)
    kb = kb * 10 + uint64_t(*text - '0');
  if (kb > MaxCacheKb) return MaxCacheKb;
  return kb < DefaultCacheKb ? DefaultCacheKb : uint32_t(kb);
}

void TbConfigureFrom(const char* path, const char* cacheSizeKb) {
  // Registration needs a cache without blocks.
  ReleaseCache();
  TbMaxMen = 0;
  TbMaxMen = TbRegisterAll(path ? path : "");
  size_t bytes = size_t(TbCacheKilobytes(cacheSizeKb)) * 1024;
  CacheMemory = std::malloc(bytes);
  TbCacheSetup(CacheMemory, CacheMemory ? bytes : 0);
}

void TbConfigure() {
  char path[PathBufferSize], cacheKb[32];
  ReadProfileString(ConfigSection, "Path", "", path, sizeof path, ConfigFile);
  ReadProfileString(ConfigSection, "CacheSizeKB", "", cacheKb, sizeof cacheKb, ConfigFile);
  TbConfigureFrom(path, cacheKb);
}

void TbShutdown() {
  TbMaxMen = 0;
  TbCloseFiles();
  ReleaseCache();
  TbReleaseAll();
}

int TbScore(int t, int s, uint32_t index) {
  if (t == 36 && s == 1)
    for (uint32_t fixed : KppkpFixedIndexes)
      if (index == fixed) return KppkpFixedScore;
  // Beyond the half's entries there is nothing to read.
  if (index >= TbCatalogue[t].expectedSize[s]) return NoValue;
  int v = TbProbe(t, s, index);
  if (v == 0) return 0;
  if (v == 127) return NoValue;
  if (v == -127) return -32640;
  if (v == -128) return 32640;
  return v > 0 ? v + 32640 : v - 32640;
}

namespace {

// The table and half that hold pos, and the men in the order its index
// functions read them.
struct HalfOfPosition {
  int t = 0, s = 0;
  bool firstIsWhite = true;
  TbSideRecord white, black;
};

// False when no table holds pos's material or the half is not registered.
bool FindHalf(const Position& pos, HalfOfPosition& half) {
  int signature[TbSignatureSize];
  if (!TbFillSideRecords(pos, half.white, half.black, signature)) return false;
  const int t = TbFindTable(signature);
  if (t == 0) return false;
  // A negative number: the table's first side is Black on the board.
  half.firstIsWhite = t > 0;
  half.t = half.firstIsWhite ? t : -t;
  half.s = (pos.sideToMove == WHITE) == half.firstIsWhite ? 0 : 1;
  return TbCatalogue[half.t].path[half.s] != nullptr;
}

} // namespace

bool TbHalfFor(const Position& pos, TbHalfFile& file) {
  HalfOfPosition half;
  if (!FindHalf(pos, half)) return false;
  const TbDescriptor& d = TbCatalogue[half.t];
  file.path = d.path[half.s];
  file.compressed = d.blockIndex[half.s] != nullptr;
  file.checksumsChecked = file.compressed && TbBlockChecksumsChecked(d.blockIndex[half.s]);
  return true;
}

int TbProbePosition(const Position& pos, int ply) {
  HalfOfPosition h;
  if (!FindHalf(pos, h)) return -1;
  const TbSideRecord& first = h.firstIsWhite ? h.white : h.black;
  const TbSideRecord& second = h.firstIsWhite ? h.black : h.white;
  int ep = pos.epSquare == 0 ? TbNoEpSquare : pos.epSquare;
  uint32_t index = TbCatalogue[h.t].indexFunctions[h.s](first, second, ep, h.firstIsWhite ? 0 : 1);
  int g = TbScore(h.t, h.s, index);
  if (g == NoValue) return -1;
  if (g > 0) return 2 * g + 9934466 - ply;
  if (g < 0) return 2 * g - 9934468 + ply;
  return 0;
}
