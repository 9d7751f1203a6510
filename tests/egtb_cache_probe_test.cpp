// The block cache over real files: slot counts, reading each block once,
// least-recently-used eviction, bucket chains shared across halves, the
// short last block, and halves whose files go missing or break.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "egtb/block_cache.h"
#include "egtb/catalogue.h"
#include "egtb/decoder.h"
#include "egtb/index_tables.h"
#include "egtb/material_tree.h"
#include "egtb/registration.h"
#include "egtb/tables.h"
#include "egtb/tb_adapter.h"
#include "support/tb_files.h"
#include "tbgen/compressor.h"

namespace {

// The stored value of entry i in version v of a test file; every version
// differs from the others at every entry.
int8_t Value(uint32_t i, int version) {
  return int8_t((i % 61 + (i >> 13) * 7 + uint32_t(version) * 50) % 251 - 125);
}

class EgtbCache : public testing::Test {
protected:
  void SetUp() override {
    std::memcpy(saved_, TheTables.halves, sizeof saved_);
    dir_ = testing::TempDir();
  }

  void TearDown() override {
    TbCacheSetup(nullptr, 0);
    for (int t = 1; t <= TbTableCount; ++t)
      for (int s = 0; s < 2; ++s) {
        std::free(TheTables.halves[t][s].path);
        std::free(TheTables.halves[t][s].buckets);
        TbFreeBlockIndex(TheTables.halves[t][s].blockIndex);
      }
    TbFreeDecoder(TheTables.decoder);
    TheTables.decoder = nullptr;
    std::memcpy(TheTables.halves, saved_, sizeof saved_);
    for (const std::string& f : files_) std::remove(f.c_str());
  }

  std::string FileName(int t, int s) {
    // Named for the test and process: tests may run side by side.
    return dir_ + "/cache_" + testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
           std::to_string(getpid()) + "_" + std::to_string(t) + "_" + std::to_string(s);
  }

  // Writes version `version` of half (t, s), `size` entries, plain or compressed.
  void WriteHalf(int t, int s, uint32_t size, int version, bool compressed) {
    std::vector<uint8_t> data(size);
    for (uint32_t i = 0; i < size; ++i) data[i] = uint8_t(Value(i, version));
    if (compressed) {
      std::string error;
      std::vector<uint8_t> file;
      ASSERT_TRUE(CompressTableData(data.data(), size, file, error)) << error;
      data = file;
    }
    const std::string name = FileName(t, s);
    FILE* f = std::fopen(name.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(data.data(), 1, data.size(), f);
    std::fclose(f);
    files_.push_back(name);
  }

  // Registers half (t, s) the way registration does: its path, a zeroed
  // bucket array and, for a compressed file, its block index.
  void Register(int t, int s, uint32_t size, bool compressed = false) {
    WriteHalf(t, s, size, 0, compressed);
    TbHalfState& h = TheTables.halves[t][s];
    h.entries = size;
    const std::string name = FileName(t, s);
    h.path = static_cast<char*>(std::malloc(name.size() + 1));
    std::memcpy(h.path, name.c_str(), name.size() + 1);
    h.buckets = static_cast<TbCacheBlock**>(std::calloc(TbBucketCount, sizeof(TbCacheBlock*)));
    if (!compressed) return;
    FILE* f = std::fopen(name.c_str(), "rb");
    ASSERT_EQ(TbReadHeader(f, &h.blockIndex), 0);
    std::fclose(f);
    if (TheTables.decoder == nullptr) {
      ASSERT_EQ(TbAllocDecoder(TbBlockSize, &TheTables.decoder), 0);
    }
  }

  void GiveCacheSlots(size_t slots) {
    memory_.assign(slots * TbCacheSlotBytes, 0);
    ASSERT_EQ(TbCacheSetup(memory_.data(), memory_.size()), 1);
    ASSERT_EQ(TbCacheBlockCount(), slots);
  }

  // True when block `block` of half (t, s) answers from version `version`.
  bool Holds(int t, int s, uint32_t block, int version) {
    const uint32_t i = block * TbBlockSize + 5;
    return TbProbe(t, s, i) == Value(i, version);
  }

  TbHalfState saved_[TbTableCount + 1][2];
  std::string dir_;
  std::vector<std::string> files_;
  std::vector<uint8_t> memory_;
};

TEST_F(EgtbCache, SlotCounts) {
  Register(1, 0, 81664);
  struct Case {
    size_t bytes;
    int result;
    uint32_t slots;
  };
  for (const Case& c : {Case{1048576, 1, 126}, Case{8260, 1, 1}, Case{8259, 1, 0}, Case{32, 1, 0},
                        Case{31, 0, 0}}) {
    memory_.assign(c.bytes, 0);
    EXPECT_EQ(TbCacheSetup(memory_.data(), c.bytes), c.result) << c.bytes;
    EXPECT_EQ(TbCacheBlockCount(), c.slots) << c.bytes;
    EXPECT_EQ(TbProbe(1, 0, 100), c.slots ? Value(100, 0) : 127) << c.bytes;
  }
}

TEST_F(EgtbCache, ReadsEachBlockOnceAndTheShortLastBlock) {
  for (const bool compressed : {false, true}) {
    SCOPED_TRACE(compressed ? "compressed" : "uncompressed");
    Register(1, 0, 81664, compressed); // the size of kpk, side 0
    GiveCacheSlots(4);
    EXPECT_EQ(TbProbe(1, 0, 8192), Value(8192, 0));
    WriteHalf(1, 0, 81664, 1, compressed);
    if (compressed) {
      // The new file has its own layout; give the half its block index.
      TbFreeBlockIndex(TheTables.halves[1][0].blockIndex);
      FILE* f = std::fopen(FileName(1, 0).c_str(), "rb");
      ASSERT_EQ(TbReadHeader(f, &TheTables.halves[1][0].blockIndex), 0);
      std::fclose(f);
      TbCloseFiles();
    }
    EXPECT_EQ(TbProbe(1, 0, 16383), Value(16383, 0)) << "same block, from the cache";
    EXPECT_EQ(TbProbe(1, 0, 16384), Value(16384, 1)) << "the next block is read";
    // Block 9 holds 81664 - 9 * 8192 = 7936 entries.
    for (uint32_t i = 73728; i < 81664; i += 97) EXPECT_EQ(TbProbe(1, 0, i), Value(i, 1)) << i;
    EXPECT_EQ(TbProbe(1, 0, 81663), Value(81663, 1));
    EXPECT_EQ(TbProbe(1, 0, 81664), 127) << "past the half's end";
    EXPECT_NE(TheTables.halves[1][0].path, nullptr) << "and the half stays registered";
    TearDown();
    SetUp();
  }
}

TEST_F(EgtbCache, EvictsTheLeastRecentlyUsedBlock) {
  Register(1, 0, 81664);
  GiveCacheSlots(2);
  EXPECT_TRUE(Holds(1, 0, 0, 0)); // A
  EXPECT_TRUE(Holds(1, 0, 1, 0)); // B
  EXPECT_TRUE(Holds(1, 0, 0, 0)); // A again
  EXPECT_TRUE(Holds(1, 0, 2, 0)); // C evicts B
  WriteHalf(1, 0, 81664, 1, false);
  EXPECT_TRUE(Holds(1, 0, 0, 0)) << "A still cached";
  EXPECT_TRUE(Holds(1, 0, 1, 1)) << "B read again";
}

TEST_F(EgtbCache, BucketChainsStayRightWhenBlocksMoveBetweenHalves) {
  // Blocks 0, 32 and 64 of a half share its bucket 0.
  const uint32_t size = 70 * TbBlockSize;
  Register(1, 0, size);
  Register(2, 1, size);
  GiveCacheSlots(3);
  EXPECT_TRUE(Holds(1, 0, 0, 0));
  EXPECT_TRUE(Holds(1, 0, 32, 0));
  EXPECT_TRUE(Holds(1, 0, 64, 0)); // chain 64, 32, 0
  EXPECT_TRUE(Holds(1, 0, 32, 0)); // hit: chain 32, 64, 0; recency 32, 64, 0
  EXPECT_TRUE(Holds(2, 1, 0, 0));  // evicts 0, the end of the chain
  EXPECT_TRUE(Holds(1, 0, 64, 0)); // hit in the middle of the chain
  EXPECT_TRUE(Holds(2, 1, 32, 0)); // evicts 32, now the end of the chain
  EXPECT_TRUE(Holds(2, 1, 1, 0));  // evicts the other half's block 0
  WriteHalf(1, 0, size, 1, false);
  WriteHalf(2, 1, size, 1, false);
  // Recency now Y1, Y32, X64; the other half's chain of bucket 0 holds only 64.
  EXPECT_TRUE(Holds(2, 1, 32, 0)) << "still cached";
  EXPECT_TRUE(Holds(2, 1, 1, 0)) << "still cached";
  EXPECT_TRUE(Holds(1, 0, 64, 0)) << "still cached";
  EXPECT_TRUE(Holds(1, 0, 0, 1)) << "evicted, read again";  // evicts Y32
  EXPECT_TRUE(Holds(1, 0, 32, 1)) << "evicted, read again"; // evicts Y1
  EXPECT_TRUE(Holds(2, 1, 0, 1)) << "evicted, read again";  // evicts X64, the chain's end
  EXPECT_TRUE(Holds(1, 0, 0, 1)) << "a hit after all the moves";
  EXPECT_TRUE(Holds(1, 0, 64, 1)) << "read again";
}

TEST_F(EgtbCache, DisablesHalvesWhoseFilesGoMissingOrBreak) {
  Register(1, 0, 81664);
  Register(1, 1, 81664, true);
  GiveCacheSlots(4);
  std::remove(FileName(1, 0).c_str());
  testing::internal::CaptureStdout();
  EXPECT_EQ(TbProbe(1, 0, 10), 127);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "*** Cannot open " + FileName(1, 0) + "; the table half is left out\n");
  EXPECT_EQ(TheTables.halves[1][0].path, nullptr) << "the adapter sees the half unregistered";
  EXPECT_EQ(TbProbe(1, 0, 10), 127);

  EXPECT_TRUE(Holds(1, 1, 0, 0));
  // Cut the compressed file a few bytes into its first block.
  FILE* f = std::fopen(FileName(1, 1).c_str(), "rb");
  ASSERT_NE(f, nullptr);
  std::vector<uint8_t> file(1 << 20);
  file.resize(std::fread(file.data(), 1, file.size(), f));
  std::fclose(f);
  const uint32_t section = (file[64] << 24) | (file[65] << 16) | (file[66] << 8) | file[67];
  f = std::fopen(FileName(1, 1).c_str(), "wb");
  std::fwrite(file.data(), 1, section + 10, f);
  std::fclose(f);
  TbCloseFiles();
  EXPECT_TRUE(Holds(1, 1, 0, 0)) << "cached before the damage";
  testing::internal::CaptureStdout();
  EXPECT_EQ(TbProbe(1, 1, 3 * TbBlockSize), 127);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "*** " + FileName(1, 1) + ": block 3 cannot be read; the table half is left out\n");
  EXPECT_EQ(TheTables.halves[1][1].path, nullptr);
  EXPECT_EQ(TbProbe(1, 1, 0), 127) << "a disabled half answers nothing";
  EXPECT_EQ(TbCacheSetup(memory_.data(), memory_.size()), 1) << "and the cache stays sound";
}

TEST_F(EgtbCache, ReleaseAllFreesRegistration) {
  Register(1, 0, 81664);
  Register(2, 1, 81664, true);
  GiveCacheSlots(2);
  EXPECT_TRUE(Holds(2, 1, 1, 0));
  const bool indexTables = TbIndexTablesBuilt(), materialTree = TbMaterialTreeBuilt();
  TbCacheSetup(nullptr, 0);
  EXPECT_EQ(TbReleaseAll(), 1);
  for (int t : {1, 2})
    for (int s : {0, 1}) {
      EXPECT_EQ(TheTables.halves[t][s].path, nullptr);
      EXPECT_EQ(TheTables.halves[t][s].buckets, nullptr);
      EXPECT_EQ(TheTables.halves[t][s].blockIndex, nullptr);
    }
  EXPECT_EQ(TheTables.decoder, nullptr);
  EXPECT_FALSE(TbIndexTablesBuilt());
  EXPECT_FALSE(TbMaterialTreeBuilt());
  if (indexTables) TbBuildIndexTables();
  if (materialTree) TbBuildMaterialTree();
}

// Both forms of a half registered from a directory, read through the cache
// that the configuration sets up: every entry as written.
TEST(EgtbCacheRegistered, BothFormsReadBackThroughRegistration) {
  TbTempDirectory dir;
  std::vector<std::pair<uint32_t, int8_t>> sides[2];
  for (int s = 0; s < 2; ++s)
    for (uint32_t i = 0; i < 81664; i += 1 + i % 13) sides[s].push_back({i, Value(i, s)});
  TbWriteHalf(dir / "kpk.nbw", 81664, sides[0]);
  TbWriteCompressedHalf(dir / "kpk.nbb.emd", 84012, sides[1]);
  TbConfigureFrom(dir.path().c_str(), "256");
  ASSERT_NE(TheTables.halves[1][0].path, nullptr);
  ASSERT_NE(TheTables.halves[1][1].path, nullptr);
  for (int s = 0; s < 2; ++s) {
    std::vector<int8_t> expected(TbCatalogue[1].expectedSize[s], 0);
    for (auto [i, v] : sides[s]) expected[i] = v;
    for (uint32_t i = 0; i < expected.size(); ++i)
      if (TbProbe(1, s, i) != expected[i]) {
        ADD_FAILURE() << "side " << s << " index " << i;
        break;
      }
  }
  TbShutdown();
}

} // namespace
