// Tablebase block cache and decoder speed: a probe that hits the cache, a
// miss on an uncompressed and on a compressed half, and decode throughput
// with both checksums of every block checked.
// Goals: at most 50 ns per cached probe, at least 300 MB/s decoding.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "egtb/block_cache.h"
#include "egtb/compressed_format.h"
#include "egtb/decoder.h"
#include "egtb/tables.h"
#include "tbgen/compressor.h"
#include "tbgen/half_files.h"
#include "tbgen/run_plan.h"
#include "tbgen/worker_pool.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

// Data shaped like a distance-to-mate table: values from the geometry of
// squares taken from the index, broken positions 127, and one entry in
// `noise` disturbed.
std::vector<uint8_t> TableLike(size_t size, uint32_t noise) {
  std::mt19937 rng(1);
  std::vector<uint8_t> data(size);
  for (size_t i = 0; i < size; ++i) {
    const int a = int(i & 63), b = int((i >> 6) & 63), c = int((i >> 12) & 63);
    const int d = std::max(std::abs(a % 8 - b % 8), std::abs(a / 8 - b / 8));
    int v = a == b || b == c ? 127 : d < 2 ? 0 : 30 - d - c / 8;
    if (rng() % noise == 0) v = -v / 2 + int(rng() % 8);
    data[i] = uint8_t(int8_t(v));
  }
  return data;
}

std::string WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
  const std::string path = "/tmp/tb_bench_" + std::to_string(getpid()) + "_" + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    std::exit(1);
  }
  std::fclose(f);
  return path;
}

// Registers half (t, s) on `path` as registration would.
void Register(int t, int s, const std::string& path, uint32_t size, bool compressed) {
  TbHalfState& h = TheTables.halves[t][s];
  h.entries = size;
  h.path = static_cast<char*>(std::malloc(path.size() + 1));
  std::memcpy(h.path, path.c_str(), path.size() + 1);
  h.buckets = static_cast<TbCacheBlock**>(std::calloc(TbBucketCount, sizeof(TbCacheBlock*)));
  if (!compressed) return;
  // Blocks are decoded with both checksums checked, as for our own files.
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f || TbReadHeader(f, &h.blockIndex) != 0 || !TbAdoptBlockChecksums(h.blockIndex, f)) {
    std::fprintf(stderr, "cannot read %s\n", path.c_str());
    std::exit(1);
  }
  std::fclose(f);
  if (TheTables.decoder == nullptr && TbAllocDecoder(TbBlockSize, &TheTables.decoder) != 0)
    std::exit(1);
}

// Bytes of table data decoded per second, the blocks already read into the
// decoder's input; the fastest of several passes, as other work on the
// machine only slows a pass down.
double DecodeRate(const TbBlockIndex* index, const std::string& path, uint32_t blocks,
                  int64_t& sink) {
  FILE* f = std::fopen(path.c_str(), "rb");
  std::vector<uint8_t> out(TbBlockSize + TbOutputSlack);
  double fastest = 1e30;
  for (int pass = 0; pass < 20; ++pass) {
    double decoding = 0;
    for (uint32_t b = 0; b < blocks; ++b) {
      TbDecoderInit(TheTables.decoder, out.data());
      if (TbLoadBlock(TheTables.decoder, index, f, b) != 0) std::exit(1);
      const auto t0 = Clock::now();
      if (TbDecodeBlock(TheTables.decoder, index) != 0) std::exit(1);
      decoding += Seconds(t0);
      sink += out[b % TbBlockSize];
    }
    fastest = std::min(fastest, decoding);
  }
  std::fclose(f);
  return double(TbDataSizeOf(index)) / fastest;
}

} // namespace

int main() {
  const uint32_t blocks = 512;
  const uint32_t size = blocks * TbBlockSize;
  const std::vector<uint8_t> data = TableLike(size, 50);
  std::vector<uint8_t> compressed;
  std::string error;
  auto start = Clock::now();
  if (!CompressTableData(data.data(), data.size(), compressed, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  std::printf("compress: %u bytes -> %zu bytes (%.1f%%) in %.2f s\n", size, compressed.size(),
              100.0 * double(compressed.size()) / size, Seconds(start));
  const std::string plainPath = WriteFile("plain", data);
  const std::string packedPath = WriteFile("packed", compressed);
  Register(1, 0, plainPath, size, false);
  Register(1, 1, packedPath, size, true);

  int64_t sink = 0;
  {
    // Cache hits: 64 blocks of each half resident, probed in random order.
    std::vector<uint8_t> memory(256 * TbCacheSlotBytes);
    TbCacheSetup(memory.data(), memory.size());
    std::mt19937 rng(2);
    std::vector<uint32_t> indexes(1 << 16);
    for (auto& i : indexes) i = (rng() % 64) * TbBlockSize + rng() % TbBlockSize;
    for (uint32_t i : indexes) sink += TbProbe(1, 0, i) + TbProbe(1, 1, i);
    const int rounds = 200;
    start = Clock::now();
    for (int r = 0; r < rounds; ++r)
      for (uint32_t i : indexes) sink += TbProbe(1, r & 1, i);
    const double probes = double(rounds) * indexes.size();
    std::printf("cached probe: %.1f ns (goal <= 50)\n", Seconds(start) / probes * 1e9);
  }
  for (int s = 0; s < 2; ++s) {
    // Misses: a cache of 8 slots and blocks probed in turn, each one a miss.
    std::vector<uint8_t> memory(8 * TbCacheSlotBytes);
    TbCacheSetup(memory.data(), memory.size());
    const int rounds = 8;
    start = Clock::now();
    for (int r = 0; r < rounds; ++r)
      for (uint32_t b = 0; b < blocks; ++b) sink += TbProbe(1, s, b * TbBlockSize + 17);
    std::printf("miss, %s half: %.1f us\n", s ? "compressed" : "uncompressed",
                Seconds(start) / (double(rounds) * blocks) * 1e6);
  }
  const double tableRate = DecodeRate(TheTables.halves[1][1].blockIndex, packedPath, blocks, sink);
  std::printf("decode, table-like data: %.0f MB/s (goal >= 300)\n", tableRate / 1e6);
  {
    // Noisy data: short matches and many literals, the decoder's slow case.
    const std::vector<uint8_t> noisy = TableLike(size, 3);
    if (!CompressTableData(noisy.data(), noisy.size(), compressed, error)) return 1;
    const std::string noisyPath = WriteFile("noisy", compressed);
    Register(2, 0, noisyPath, size, true);
    const double rate = DecodeRate(TheTables.halves[2][0].blockIndex, noisyPath, blocks, sink);
    std::printf("decode, noisy data (%.1f%% of its size): %.0f MB/s\n",
                100.0 * double(compressed.size()) / size, rate / 1e6);
    std::remove(noisyPath.c_str());
  }
  {
    // Generated tables: the compressed size and decoding speed of real data.
    TbGenRunOptions options;
    options.names = {"kqkr", "krkp"};
    options.out = "/tmp/tb_bench_" + std::to_string(getpid());
    options.threads = 8;
    options.memoryBytes = TbGenDefaultMemory();
    std::filesystem::create_directories(options.out);
    if (const std::string failure = TbGenRun(options); !failure.empty()) {
      std::fprintf(stderr, "%s\n", failure.c_str());
      return 1;
    }
    TbGenWorkerPool pool(options.threads);
    int t = 3;
    for (const std::string& name : options.names) {
      TbGenTable table;
      if (!TbGenReadTable(options.out, name, table, pool, error)) return 1;
      for (int s = 0; s < 2; ++s, ++t) {
        const std::vector<int8_t>& half = table.halves[s];
        if (!CompressTableData(reinterpret_cast<const uint8_t*>(half.data()), half.size(),
                               compressed, error))
          return 1;
        const std::string path = WriteFile(name, compressed);
        const uint32_t halfBlocks = uint32_t((half.size() + TbBlockSize - 1) / TbBlockSize);
        Register(t, 0, path, uint32_t(half.size()), true);
        const double rate = DecodeRate(TheTables.halves[t][0].blockIndex, path, halfBlocks, sink);
        std::printf("%s side %d: %zu bytes -> %.1f%%, decode %.0f MB/s\n", name.c_str(), s,
                    half.size(), 100.0 * double(compressed.size()) / double(half.size()),
                    rate / 1e6);
        std::remove(path.c_str());
      }
    }
    std::filesystem::remove_all(options.out);
  }
  TbCacheSetup(nullptr, 0);
  std::remove(plainPath.c_str());
  std::remove(packedPath.c_str());
  std::printf("(checksum %lld)\n", static_cast<long long>(sink));
  return 0;
}
