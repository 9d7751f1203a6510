// The compressor's files read back through the header reader and the block
// decoder, and random damage to a valid file, which must never crash.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include <unistd.h>

#include "egtb/canonical_code.h"
#include "egtb_decoder_support.h"
#include "tbgen_support.h"

namespace {

std::vector<uint8_t> RandomBytes(size_t size, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> data(size);
  for (auto& b : data) b = uint8_t(rng());
  return data;
}

std::vector<uint8_t> Runs(size_t size, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> data;
  while (data.size() < size) data.insert(data.end(), 1 + rng() % 300, uint8_t(rng() % 5));
  data.resize(size);
  return data;
}

// Short patterns of 2 to 7 bytes, each repeated over many times its length:
// back-references whose distance is shorter than their length.
std::vector<uint8_t> ShortPeriods(size_t size, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> data;
  while (data.size() < size) {
    const size_t period = 2 + rng() % 6, start = data.size();
    for (size_t i = 0; i < period; ++i) data.push_back(uint8_t(rng() % 4));
    for (size_t i = 0, n = rng() % 40; i < n; ++i) data.push_back(data[start + i]);
  }
  data.resize(size);
  return data;
}

// Looks like a distance-to-mate table: values by the geometry of three
// squares taken from the index, broken positions 127, a little noise.
std::vector<uint8_t> TableLike(size_t size, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> data(size);
  for (size_t i = 0; i < size; ++i) {
    const int a = int(i & 63), b = int((i >> 6) & 63), c = int((i >> 12) & 63);
    const int distance = std::max(std::abs(a % 8 - b % 8), std::abs(a / 8 - b / 8));
    int8_t v = a == b || b == c ? 127 : distance < 2 ? 0 : int8_t(30 - distance - c / 8);
    if (rng() % 97 == 0) v = int8_t(-(v / 2));
    data[i] = uint8_t(v);
  }
  return data;
}

// Both halves of the generated kpk table, as their files hold them.
std::vector<uint8_t> GeneratedKpk(int s) {
  static const TbGenTestTables made = TbGenTestMake({"kpk"}, "roundtrip");
  const std::vector<int8_t>& half = made["kpk"].halves[s];
  return std::vector<uint8_t>(half.begin(), half.end());
}

std::vector<uint8_t> Compress(const std::vector<uint8_t>& data) {
  std::vector<uint8_t> file;
  std::string error;
  EXPECT_TRUE(CompressTableData(data.data(), data.size(), file, error)) << error;
  return file;
}

// The n + 1 size fields of a compressed file.
std::vector<uint32_t> SizeFields(const std::vector<uint8_t>& file) {
  const uint32_t n = TbReadBigEndian32(&file[72]);
  TbBitReader fields{&file[80 + 8 * n], file.size() - (80 + 8 * n), 0, false};
  std::vector<uint32_t> sizes;
  for (uint32_t i = 0; i <= n; ++i) sizes.push_back(fields.Read(13));
  return sizes;
}

TEST(EgtbDecoderRoundTrip, CompressorFilesDecodeToTheirData) {
  struct Case {
    const char* what;
    std::vector<uint8_t> data;
    double maxRatio; // compressed size over data size
  };
  const Case cases[] = {
      {"random bytes", RandomBytes(3 * 8192 + 5000, 1), 1.01},
      {"runs", Runs(20 * 8192, 2), 0.2},
      {"short periods", ShortPeriods(10 * 8192, 6), 0.6},
      {"table-like, the size of kpk side 0", TableLike(81664, 3), 0.5},
      {"table-like, many blocks", TableLike(300 * 8192 + 77, 4), 0.5},
      {"generated kpk, side 0", GeneratedKpk(0), 0.3},
      {"generated kpk, side 1", GeneratedKpk(1), 0.3},
      {"one byte", {42}, 200},
      {"a single repeated byte", std::vector<uint8_t>(5 * 8192, 9), 0.01},
      {"exactly one block", TableLike(8192, 5), 0.6},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> file = Compress(c.data);
    std::vector<uint8_t> decoded;
    EXPECT_EQ(DecodeWholeFile(file, decoded), 0) << c.what;
    EXPECT_TRUE(decoded == c.data) << c.what;
    EXPECT_LE(double(file.size()), c.maxRatio * double(c.data.size())) << c.what;
  }
}

TEST(EgtbDecoderRoundTrip, BlockSizeFields) {
  // 81664 bytes: 10 blocks, the last of 7936.
  std::vector<uint32_t> sizes = SizeFields(Compress(TableLike(81664, 6)));
  ASSERT_EQ(sizes.size(), 11u);
  EXPECT_EQ(sizes[10], 7936u);
  // A last block of one byte is stored plainly: its fields hold 1 and 1.
  sizes = SizeFields(Compress(TableLike(8193, 8)));
  ASSERT_EQ(sizes.size(), 3u);
  EXPECT_EQ(sizes[1], 1u);
  EXPECT_EQ(sizes[2], 1u);
  // One stored block of 8192 bytes: both fields 0, read as a whole block.
  TbCompressedLayout layout;
  layout.blocks.push_back(RandomBytes(8192, 7));
  layout.lastBlockSize = 8192;
  layout.mainLengths[uint8_t('a')] = 1;
  const std::vector<uint8_t> file = TbAssembleCompressedFile(layout);
  EXPECT_EQ(SizeFields(file), (std::vector<uint32_t>{0, 0}));
  std::vector<uint8_t> decoded;
  EXPECT_EQ(DecodeWholeFile(file, decoded), 0);
  EXPECT_TRUE(decoded == layout.blocks[0]);
}

TEST(EgtbDecoderRoundTrip, CompressesFilesAndRefusesEmptyOnes) {
  const std::string dir = testing::TempDir();
  const std::string in = dir + "/roundtrip_" + std::to_string(getpid()) + ".nbw";
  const std::string out = in + ".emd";
  const std::vector<uint8_t> data = TableLike(50000, 9);
  FILE* f = std::fopen(in.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(data.data(), 1, data.size(), f);
  std::fclose(f);
  std::string error;
  ASSERT_TRUE(CompressTableFile(in, out, error)) << error;
  f = std::fopen(out.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  std::vector<uint8_t> file;
  for (int c; (c = std::fgetc(f)) != EOF;) file.push_back(uint8_t(c));
  std::fclose(f);
  std::vector<uint8_t> decoded;
  EXPECT_EQ(DecodeWholeFile(file, decoded), 0);
  EXPECT_TRUE(decoded == data);

  EXPECT_FALSE(CompressTableFile(dir + "/missing.nbw", out, error));
  f = std::fopen(in.c_str(), "wb");
  std::fclose(f);
  EXPECT_FALSE(CompressTableFile(in, out, error));
  EXPECT_NE(error.find("empty"), std::string::npos) << error;
  std::remove(in.c_str());
  std::remove(out.c_str());
}

// Random damage to a valid file, with the header checksum made right again
// half of the time so that the damage reaches the code lengths and blocks.
TEST(EgtbDecoderRoundTrip, RandomDamageNeverReadsOutOfBounds) {
  std::vector<uint8_t> data = TableLike(4 * 8192 + 3000, 10);
  const std::vector<uint8_t> noise = RandomBytes(8192, 11);
  std::copy(noise.begin(), noise.end(), data.begin() + 8192); // one plain block
  const std::vector<uint8_t> valid = Compress(data);
  const uint32_t section = TbReadBigEndian32(&valid[64]);
  std::mt19937 rng(12);
  int decodedWhole = 0;
  for (int round = 0; round < 3000; ++round) {
    std::vector<uint8_t> file = valid;
    const int changes = 1 + int(rng() % 4);
    for (int k = 0; k < changes; ++k) {
      // Mostly the header section, where the code lengths live.
      const size_t limit = rng() % 3 == 0 ? file.size() : section;
      const size_t at = rng() % limit;
      switch (rng() % 4) {
      case 0:
        file[at] = uint8_t(rng());
        break;
      case 1:
        file[at] ^= uint8_t(1 << (rng() % 8));
        break;
      case 2:
        file[at] = 0;
        break;
      default:
        file.resize(at + 1);
        break;
      }
    }
    const uint32_t s = file.size() >= 80 ? TbReadBigEndian32(&file[64]) : 0;
    if (rng() % 2 == 0 && s >= 84 && s <= file.size()) RefreshHeaderChecksum(file);
    std::vector<uint8_t> decoded;
    if (DecodeWholeFile(file, decoded) == 0) ++decodedWhole;
  }
  EXPECT_GT(decodedWhole, 0); // some damage only changes values
}

} // namespace
