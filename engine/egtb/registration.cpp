#include "egtb/registration.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "egtb/catalogue.h"
#include "egtb/decoder.h"
#include "egtb/index_tables.h"
#include "egtb/indexing.h"
#include "egtb/material_tree.h"
#include "egtb/tables.h"
#include "egtb/tb_memory.h"
#include "platform/files.h"

namespace {

constexpr size_t MaxDirectory = 1023;

void Report(const char* format, const char* name, int value = 0) {
  std::printf(format, name, value);
  std::fflush(stdout);
}

// The length of an open file, -1 when it cannot be learnt.
int64_t FileLength(FILE* file) {
  if (SeekFile(file, 0, SEEK_END) != 0) return -1;
  return TellFile(file);
}

// Opens a file a half may be read from. Anything but a regular file is
// refused unopened, so that a FIFO or a device cannot block registration.
FILE* OpenCandidate(const char* name) {
  switch (KindOfPath(name)) {
  case PathKind::Missing:
    return nullptr;
  case PathKind::Other:
    Report("*** %s is not a regular file; it is left out\n", name);
    return nullptr;
  case PathKind::RegularFile:
    break;
  }
  FILE* file = OpenRegularFile(name);
  if (!file) Report("*** Cannot open %s\n", name);
  return file;
}

// Checks the length of a plain half.
bool CheckPlain(FILE* file, const char* name, uint32_t expected) {
  if (SeekFile(file, 0, SEEK_END) != 0) {
    Report("*** Seek in %s failed\n", name);
    return false;
  }
  const int64_t size = TellFile(file);
  if (size >= 0 && uint64_t(size) == expected) return true;
  Report("*** %s corrupted\n", name);
  return false;
}

// Checks a compressed half and learns how its block checksums are made; on
// success *index holds its block index.
bool CheckCompressed(FILE* file, const char* name, uint32_t expected, TbBlockIndex** index) {
  int error = TbReadHeader(file, index);
  if (error != 0) {
    *index = nullptr;
    std::printf("*** Unable to read %s - ", name);
    switch (error & 255) {
    case 2:
      std::printf("read error\n");
      break;
    case 5:
      std::printf("out of memory\n");
      break;
    case 6:
      std::printf("file broken\n");
      break;
    default:
      std::printf("error %d\n", error);
      break;
    }
    std::fflush(stdout);
    return false;
  }
  bool good = false;
  if (TbBlockSizeOf(*index) != uint32_t(TbBlockSize))
    Report("*** %s: Unsupported block size %d\n", name, int(TbBlockSizeOf(*index)));
  else if (TbDataSizeOf(*index) != expected)
    Report("*** %s corrupted\n", name);
  else if (const int64_t length = FileLength(file); length < int64_t(TbFileEndOf(*index))) {
    std::printf("*** %s truncated: %lld bytes, its blocks end at byte %u\n", name,
                static_cast<long long>(length), TbFileEndOf(*index));
    std::fflush(stdout);
  } else {
    good = true;
  }
  if (!good) {
    TbFreeBlockIndex(*index);
    *index = nullptr;
    return false;
  }
  // Unchecked data could be damaged in every block sampled as well as made
  // by another compressor: say so, as nothing else will.
  if (!TbAdoptBlockChecksums(*index, file)) {
    std::printf("%s: no block matches its checksums; they are taken to be of another kind and "
                "not checked\n",
                name);
    std::fflush(stdout);
  }
  return true;
}

} // namespace

void TbForgetHalf(int t, int s) {
  TbHalfState& h = TheTables.halves[t][s];
  std::free(h.path);
  std::free(h.buckets);
  TbFreeBlockIndex(h.blockIndex);
  h.path = nullptr;
  h.buckets = nullptr;
  h.blockIndex = nullptr;
}

void TbCloseFiles() {
  for (int t = 1; t <= TbTableCount; ++t)
    for (TbHalfState& h : TheTables.halves[t])
      if (h.file) {
        std::fclose(h.file);
        h.file = nullptr;
      }
}

FILE* TbOpenHalf(int t, int s) {
  TbHalfState& h = TheTables.halves[t][s];
  if (h.file == nullptr) {
    h.file = OpenRegularFile(h.path);
    if (h.file == nullptr) {
      TbCloseFiles(); // give file handles back, then try once more
      h.file = OpenRegularFile(h.path);
    }
  }
  return h.file;
}

void TbDisableHalf(int t, int s) {
  // The adapter sees the half unregistered from now on.
  TbHalfState& h = TheTables.halves[t][s];
  std::free(h.path);
  h.path = nullptr;
}

int TbReleaseAll() {
  for (int t = 1; t <= TbTableCount; ++t)
    for (int s = 0; s < 2; ++s) TbForgetHalf(t, s);
  TbFreeDecoder(TheTables.decoder);
  TheTables.decoder = nullptr;
  if (TbMaterialTreeBuilt()) TbFreeMaterialTree();
  if (TbIndexTablesBuilt()) TbFreeIndexTables();
  return 1;
}

bool TbRegisterFile(const char* directory, int t, int s) {
  const TbDescriptor& d = TbCatalogue[t];
  TbHalfState& h = TheTables.halves[t][s];
  if (h.path) return true;
  size_t length = std::strlen(directory);
  if (length > MaxDirectory) return false;
  char name[MaxDirectory + 32];
  std::snprintf(name, sizeof name, "%s%s%s%s", directory, length ? DirectorySeparator : "", d.name,
                s == 0 ? ".nbw" : ".nbb");

  // A broken plain half does not hide a sound compressed one beside it.
  TbBlockIndex* index = nullptr;
  bool good = false;
  if (FILE* file = OpenCandidate(name)) {
    good = CheckPlain(file, name, d.expectedSize[s]);
    std::fclose(file);
  }
  if (!good) {
    // The compressed form: "kppk.nbw.emd", or "kppknbw.emd" without the dot
    // that stands eight characters before the end.
    std::strcat(name, ".emd");
    FILE* file = OpenCandidate(name);
    if (!file) {
      std::memmove(name + std::strlen(name) - 8, name + std::strlen(name) - 7, 8);
      file = OpenCandidate(name);
    }
    if (!file) return false;
    good = CheckCompressed(file, name, d.expectedSize[s], &index);
    std::fclose(file);
  }
  if (!good) return false;

  if (!TbRegisterMaterial(t)) {
    Report("*** Unable to register %s\n", name);
    TbFreeBlockIndex(index);
    return false;
  }
  size_t bytes = std::strlen(name) + 1;
  h.path = static_cast<char*>(TbAllocReported(bytes));
  const size_t bucketBytes = TbBucketCount * sizeof *h.buckets;
  h.buckets = static_cast<TbCacheBlock**>(TbAllocReported(bucketBytes));
  h.blockIndex = index;
  h.entries = d.expectedSize[s];
  if (!h.path || !h.buckets) {
    TbForgetHalf(t, s);
    return false;
  }
  std::memcpy(h.path, name, bytes);
  std::memset(h.buckets, 0, bucketBytes);
  return true;
}

int TbRegisterAll(const char* path) {
  TbCloseFiles();
  for (int t = 1; t <= TbTableCount; ++t)
    for (int s = 0; s < 2; ++s) TbForgetHalf(t, s);
  TbFreeDecoder(TheTables.decoder);
  TheTables.decoder = nullptr;
  // Without index tables or lookup tree nothing can be probed.
  if (!TbBuildIndexTables() || !TbBuildMaterialTree()) return 0;

  if (!path) path = "";
  const char* piece = path;
  for (;;) {
    size_t length = std::strcspn(piece, ",;");
    if (length > MaxDirectory) {
      std::printf("*** Directory name longer than %zu characters: %.40s...\n", MaxDirectory, piece);
      std::fflush(stdout);
    } else {
      char directory[MaxDirectory + 1];
      std::memcpy(directory, piece, length);
      directory[length] = 0;
      for (int t = 1; t <= TbTableCount; ++t)
        for (int s = 0; s < 2; ++s) TbRegisterFile(directory, t, s);
    }
    if (piece[length] == 0) break;
    piece += length + 1;
  }

  // The decoder work area serves the compressed halves, and only they need it.
  bool compressed = false;
  for (int t = 1; t <= TbTableCount; ++t)
    compressed |= TheTables.halves[t][0].blockIndex || TheTables.halves[t][1].blockIndex;
  if (compressed) {
    int error = TbAllocDecoder(TbBlockSize, &TheTables.decoder);
    if (error != 0 || !TheTables.decoder) {
      std::printf("*** Cannot allocate decode block: error code %d\n", error);
      std::fflush(stdout);
      TheTables.decoder = nullptr;
      // Compressed halves cannot be read without it.
      for (int t = 1; t <= TbTableCount; ++t)
        for (int s = 0; s < 2; ++s)
          if (TheTables.halves[t][s].blockIndex) TbForgetHalf(t, s);
    }
  }

  int largest = 0;
  for (int t = 1; t <= TbTableCount; ++t)
    if (TbHalfRegistered(t, 0) || TbHalfRegistered(t, 1)) largest = t;
  return TbTableMen(largest);
}
