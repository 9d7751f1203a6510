// Block checksums of compressed halves: learnt per file at registration and
// checked as each block is decoded. A block that fails them leaves its half
// out with a "*** " line; a file whose checksums are made another way is
// read unchecked, as it always was, and registration says so.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "egtb/block_cache.h"
#include "egtb/compressed_format.h"
#include "egtb/decoder.h"
#include "egtb/decoder_state.h"
#include "egtb/tables.h"
#include "egtb/tb_adapter.h"
#include "support/tb_files.h"

namespace {

constexpr int Kpk = 1;
constexpr uint32_t KpkWhiteSize = 81664; // 10 blocks

int8_t Value(uint32_t i) {
  return int8_t((i % 61 + (i >> 9) * 3) % 251 - 125);
}

// Half "kpk.nbw" compressed as our compressor writes it, every entry Value.
std::vector<uint8_t> GoodFile() {
  std::vector<std::pair<uint32_t, int8_t>> values;
  for (uint32_t i = 0; i < KpkWhiteSize; ++i) values.push_back({i, Value(i)});
  TbTempDirectory scratch;
  TbWriteCompressedHalf(scratch / "x", KpkWhiteSize, values);
  return TbReadBytes(scratch / "x");
}

class BlockChecksums : public ::testing::Test {
protected:
  void TearDown() override { TbShutdown(); }

  // Registers `file` as kpk.nbw.emd; `output` receives what registration
  // printed.
  void Register(const std::vector<uint8_t>& file) {
    TbWriteBytes(path(), file);
    ::testing::internal::CaptureStdout();
    TbConfigureFrom(dir.path().c_str(), "");
    output = ::testing::internal::GetCapturedStdout();
    ASSERT_NE(TheTables.halves[Kpk][0].blockIndex, nullptr) << output;
  }
  // Probes entry i of the half; `output` receives what the probe printed.
  int Probe(uint32_t i) {
    ::testing::internal::CaptureStdout();
    const int value = TbProbe(Kpk, 0, i);
    output = ::testing::internal::GetCapturedStdout();
    return value;
  }
  std::string path() const { return dir / "kpk.nbw.emd"; }

  TbTempDirectory dir;
  std::string output;
  const std::vector<uint8_t> good = GoodFile();
};

TEST_F(BlockChecksums, DamagedBlockLeavesItsHalfOut) {
  std::vector<uint8_t> flipped = good;
  // A bit of block 0, one of the blocks sampled at registration; the block
  // still decodes, to other values.
  flipped[TbReadBigEndian32(&good[64]) + 3] ^= 0x04;
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    uint32_t block;
  };
  const Case cases[] = {
      {"a bit flipped in the compressed bytes", flipped, 0},
      {"decoded bytes that differ from their checksum",
       TbRewriteBlockChecksums(
           good, [](uint32_t b, uint32_t& data, uint32_t&) { data ^= b == 6 ? 1 : 0; }),
       6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Register(c.file);
    EXPECT_EQ(output, "");
    EXPECT_TRUE(TbBlockChecksumsChecked(TheTables.halves[Kpk][0].blockIndex));
    const uint32_t sound = (c.block + 3) * TbBlockSize + 100;
    EXPECT_EQ(Probe(sound), Value(sound));
    EXPECT_EQ(Probe(c.block * TbBlockSize + 5), 127);
    EXPECT_EQ(output, "*** " + path() + ": block " + std::to_string(c.block) +
                          " fails its checksum; the table half is left out\n");
    EXPECT_EQ(TheTables.halves[Kpk][0].path, nullptr) << "the adapter sees the half unregistered";
    EXPECT_EQ(Probe(sound), 127);
    TbShutdown();
  }
}

// Damage to the blocks sampled at registration must not pass for checksums
// of another kind: one sound block anywhere keeps the checks on, and only a
// file damaged in every block goes unchecked, with a line that says so.
TEST_F(BlockChecksums, DamagedSamplesKeepTheChecksOn) {
  TbBlockIndex* index = nullptr;
  {
    TbWriteBytes(path(), good);
    FILE* file = std::fopen(path().c_str(), "rb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(TbReadHeader(file, &index), 0);
    std::fclose(file);
  }
  struct Case {
    const char* what;
    uint32_t damaged; // blocks 0 to damaged - 1 have a bit flipped
    bool checked;
  };
  const Case cases[] = {
      {"the first four blocks", 4, true},
      {"every block but the last", 9, true},
      {"every block", 10, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> file = good;
    for (uint32_t b = 0; b < c.damaged; ++b) file[index->offsets[b] + 3] ^= 0x04;
    Register(file);
    EXPECT_EQ(TbBlockChecksumsChecked(TheTables.halves[Kpk][0].blockIndex), c.checked);
    if (c.checked) {
      EXPECT_EQ(output, "");
      EXPECT_EQ(Probe(9 * TbBlockSize + 7), Value(9 * TbBlockSize + 7));
      EXPECT_EQ(Probe(5), 127);
      EXPECT_EQ(output.rfind("*** " + path() + ": block 0 ", 0), 0u) << output;
    } else {
      EXPECT_NE(output.find("not checked"), std::string::npos) << output;
    }
    TbShutdown();
  }
  TbFreeBlockIndex(index);
}

TEST_F(BlockChecksums, ChecksumsOfAnotherKindAreNotChecked) {
  // As a compressor would leave them that inverts its register at the end.
  Register(TbRewriteBlockChecksums(good, [](uint32_t, uint32_t& data, uint32_t& packed) {
    data = ~data;
    packed = ~packed;
  }));
  EXPECT_EQ(output, path() + ": no block matches its checksums; they are taken to be of another "
                             "kind and not checked\n");
  EXPECT_FALSE(TbBlockChecksumsChecked(TheTables.halves[Kpk][0].blockIndex));
  for (uint32_t i = 0; i < KpkWhiteSize; i += 89) ASSERT_EQ(Probe(i), Value(i)) << i;
  EXPECT_EQ(output, "");
  EXPECT_NE(TheTables.halves[Kpk][0].path, nullptr);
}

} // namespace
