#include "egtb/tb_adapter.h"

#include <cctype>
#include <cstdlib>
#include <mutex>

#include "egtb/block_cache.h"
#include "egtb/catalogue.h"
#include "egtb/decoder.h"
#include "egtb/indexing.h"
#include "egtb/material_tree.h"
#include "egtb/registration.h"
#include "egtb/tables.h"
#include "platform/profile.h"

int TbMaxMen = 0;

namespace {

constexpr const char* ConfigSection = "Tablebase";
constexpr int PathBufferSize = 510;
// The search's score of mating at the root.
constexpr int MateScore = 10000000;

// Stored bytes 1 to 126 are the scores above this, -1 to -126 those below
// its negation; -127 is its negation, -128 the score itself.
constexpr int StoredScoreBase = 32640;

// The block cache and the decoder's work area are shared: search threads
// probe one at a time.
std::mutex ProbeMutex;

// Seven positions of "kppkp" with the single pawn's side to move are lost in
// more moves than a stored byte can express; their score is fixed here.
constexpr int Kppkp = 36;
constexpr int KppkpSingleSide = 1;
constexpr uint32_t KppkpFixedIndexes[7] = {56802428, 56811076, 56849992, 56858640,
                                           59592489, 67775659, 71071628};
constexpr int KppkpFixedScore = -32639;

void ReleaseCache() {
  TbCacheSetup(nullptr, 0);
  std::free(TheTables.cacheMemory);
  TheTables.cacheMemory = nullptr;
}

} // namespace

uint32_t TbCacheKilobytes(const char* text) {
  if (!text || !*text) return TbDefaultCacheKb;
  while (std::isspace(static_cast<unsigned char>(*text))) ++text;
  uint64_t kb = 0;
  for (; std::isdigit(static_cast<unsigned char>(*text)) && kb <= TbMaxCacheKb; ++text)
    kb = kb * 10 + uint64_t(*text - '0');
  if (kb > TbMaxCacheKb) return TbMaxCacheKb;
  return kb < TbDefaultCacheKb ? TbDefaultCacheKb : uint32_t(kb);
}

void TbConfigureFrom(const char* path, const char* cacheSizeKb) {
  // Registration needs a cache without blocks.
  ReleaseCache();
  TbMaxMen = 0;
  TbMaxMen = TbRegisterAll(path ? path : "");
  size_t bytes = size_t(TbCacheKilobytes(cacheSizeKb)) * 1024;
  TheTables.cacheMemory = std::malloc(bytes);
  TbCacheSetup(TheTables.cacheMemory, TheTables.cacheMemory ? bytes : 0);
}

void TbConfigure() {
  char path[PathBufferSize], cacheKb[32];
  ReadProfileString(ConfigSection, "Path", "", path, sizeof path, HostConfigurationFile);
  ReadProfileString(ConfigSection, "CacheSizeKB", "", cacheKb, sizeof cacheKb,
                    HostConfigurationFile);
  TbConfigureFrom(path, cacheKb);
}

void TbShutdown() {
  TbMaxMen = 0;
  TbCloseFiles();
  ReleaseCache();
  TbReleaseAll();
}

namespace {

bool KppkpFixed(int t, int s, uint32_t index) {
  if (t != Kppkp || s != KppkpSingleSide) return false;
  for (uint32_t fixed : KppkpFixedIndexes)
    if (index == fixed) return true;
  return false;
}

} // namespace

int TbScoreOfByte(int t, int s, uint32_t index, int v) {
  if (KppkpFixed(t, s, index)) return KppkpFixedScore;
  if (v == 0) return 0;
  if (v == TbNoByte) return TbNoScore;
  if (v == -127) return -StoredScoreBase;
  if (v == -128) return StoredScoreBase;
  return v > 0 ? v + StoredScoreBase : v - StoredScoreBase;
}

int TbScore(int t, int s, uint32_t index) {
  if (KppkpFixed(t, s, index)) return KppkpFixedScore;
  // Beyond the half's entries there is nothing to read.
  if (index >= TbCatalogue[t].expectedSize[s]) return TbNoScore;
  return TbScoreOfByte(t, s, index, TbProbe(t, s, index));
}

bool TbLocate(const Position& pos, int& t, int& s, uint32_t& index) {
  TbSideRecord white, black;
  int signature[TbSignatureSize];
  if (!TbFillSideRecords(pos, white, black, signature)) return false;
  t = TbFindTable(signature);
  if (t == 0) return false;
  // A negative number: the table's first side is Black on the board.
  bool firstIsWhite = t > 0;
  t = firstIsWhite ? t : -t;
  const TbSideRecord& first = firstIsWhite ? white : black;
  const TbSideRecord& second = firstIsWhite ? black : white;
  s = (pos.sideToMove == WHITE) == firstIsWhite ? 0 : 1;
  int ep = pos.epSquare == 0 ? TbNoEpSquare : pos.epSquare;
  index = TbCatalogue[t].indexFunctions[s](first, second, ep, firstIsWhite ? 0 : 1);
  return true;
}

bool TbHalfFor(const Position& pos, TbHalfFile& file) {
  int t, s;
  uint32_t index;
  if (!TbLocate(pos, t, s, index) || !TbHalfRegistered(t, s)) return false;
  const TbHalfState& h = TheTables.halves[t][s];
  file.path = h.path;
  file.compressed = h.blockIndex != nullptr;
  file.checksumsChecked = file.compressed && TbBlockChecksumsChecked(h.blockIndex);
  return true;
}

int TbProbePosition(const Position& pos, int ply) {
  int t, s;
  uint32_t index;
  if (!TbLocate(pos, t, s, index) || !TbHalfRegistered(t, s)) return TbNoResult;
  int g;
  {
    const std::lock_guard lock(ProbeMutex);
    g = TbScore(t, s, index);
  }
  if (g == TbNoScore) return TbNoResult;
  if (g == 0) return 0;
  // g = 32767 - n is a win in n moves: the mate falls 2n - 1 plies below
  // this node. g = -(32767 - n) is a loss mated 2n - 2 plies below it (n = 1
  // is mated here). Both score as the search scores the same mates.
  const int n = TbNoScore - (g > 0 ? g : -g);
  return g > 0 ? MateScore - ply - (2 * n - 1) : ply + 2 * n - 2 - MateScore;
}
