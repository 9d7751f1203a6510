// The network's kernels: plain C++, SSE2 and AVX2 give the same bits on
// random accumulators (values beyond both ends of the clamp, sums that wrap
// their 32 bits) and random updates; and the output follows the integer rule
// with its divisions truncating toward zero.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "eval/network.h"
#include "eval/network_kernels.h"

namespace {

std::vector<const NetworkKernels*> SimdKernels() {
  std::vector<const NetworkKernels*> kernels;
#if defined(KORVANE_NETWORK_SIMD)
  kernels.push_back(&Sse2NetworkKernels);
  if (Avx2Available()) kernels.push_back(&Avx2NetworkKernels);
#endif
  return kernels;
}

std::vector<int16_t> RandomValues(std::mt19937& random, size_t count, int low, int high) {
  std::uniform_int_distribution<int> between(low, high);
  std::vector<int16_t> values(count);
  for (int16_t& v : values) v = static_cast<int16_t>(between(random));
  return values;
}

TEST(NetworkKernels, OutputSumsAgree) {
  std::mt19937 random(4242);
  for (const NetworkKernels* simd : SimdKernels()) {
    for (const int hidden : {32, 256, 1024}) {
      for (int round = 0; round < 20; ++round) {
        // Round 0 sits at the top of the clamp with the largest weights, so
        // that the sums wrap.
        const bool extreme = round == 0;
        const std::vector<int16_t> us =
            extreme ? std::vector<int16_t>(hidden, 400) : RandomValues(random, hidden, -300, 600);
        const std::vector<int16_t> them = RandomValues(random, hidden, -300, 600);
        const std::vector<int16_t> wide = extreme ? std::vector<int16_t>(2 * hidden, 32767)
                                                  : RandomValues(random, 2 * hidden, -32768, 32767);
        const std::vector<int16_t> narrow = extreme ? std::vector<int16_t>(2 * hidden, 127)
                                                    : RandomValues(random, 2 * hidden, -127, 127);
        EXPECT_EQ(simd->clippedSum(us.data(), them.data(), wide.data(), hidden),
                  PlainNetworkKernels.clippedSum(us.data(), them.data(), wide.data(), hidden))
            << simd->name << " hidden " << hidden << " round " << round;
        EXPECT_EQ(
            simd->squaredClippedSum(us.data(), them.data(), narrow.data(), hidden),
            PlainNetworkKernels.squaredClippedSum(us.data(), them.data(), narrow.data(), hidden))
            << simd->name << " hidden " << hidden << " round " << round;
      }
    }
  }
  // The extreme case wraps: 1024 x 2 x 255^2 x 127 is beyond 2^32.
  const std::vector<int16_t> top(1024, 255), weights(2048, 127);
  EXPECT_EQ(PlainNetworkKernels.squaredClippedSum(top.data(), top.data(), weights.data(), 1024),
            static_cast<int32_t>(static_cast<uint32_t>(uint64_t{2048} * 255 * 255 * 127)));
}

TEST(NetworkKernels, UpdatesAgree) {
  std::mt19937 random(777);
  constexpr int Hidden = 512;
  std::vector<std::vector<int16_t>> rows;
  for (int i = 0; i < 40; ++i) rows.push_back(RandomValues(random, Hidden, -32768, 32767));
  const std::vector<int16_t> from = RandomValues(random, Hidden, -32768, 32767);
  for (const NetworkKernels* simd : SimdKernels()) {
    // A move's counts, and a refresh's many rows.
    for (const auto& [addedCount, removedCount] :
         {std::pair{1, 1}, {1, 2}, {2, 2}, {0, 0}, {2, 1}, {32, 0}, {0, 40}}) {
      std::vector<const int16_t*> added, removed;
      for (int i = 0; i < addedCount; ++i) added.push_back(rows[random() % rows.size()].data());
      for (int i = 0; i < removedCount; ++i) removed.push_back(rows[random() % rows.size()].data());
      std::vector<int16_t> expected(Hidden), got(Hidden);
      PlainNetworkKernels.update(expected.data(), from.data(), added.data(), addedCount,
                                 removed.data(), removedCount, Hidden);
      simd->update(got.data(), from.data(), added.data(), addedCount, removed.data(), removedCount,
                   Hidden);
      EXPECT_EQ(got, expected) << simd->name << " +" << addedCount << " -" << removedCount;
    }
  }
}

// One value at the top of the clamp, one below it, one inside, on a
// hand-made network: 255^2 x 2 + 10^2 x -3 = 129750; / 255 = 508 (508.8);
// + bias -1000 = -492; x 400 / (255 x 64) = -12 (-12.06, not -13). The
// clipped activation: 255 x 2 + 10 x -3 = 480; + 1000 = 1480; x 400 / 16320 = 36.
TEST(NetworkKernels, OutputFollowsTheIntegerRule) {
  constexpr int Hidden = 32;
  for (const NetworkKernels* kernels : {&PlainNetworkKernels, &FastestNetworkKernels()}) {
    Network network;
    network.hidden = Hidden;
    network.values = AllocateAligned((NetworkInputs + 3) * Hidden);
    network.kernels = kernels;
    int16_t* weights = network.values.get() + (NetworkInputs + 1) * Hidden;
    std::fill(weights, weights + 2 * Hidden, int16_t{0});
    weights[0] = 2;
    weights[2] = -3;
    std::vector<int16_t> us(Hidden, 0), them(Hidden, 300);
    us[0] = 300;
    us[1] = -5;
    us[2] = 10;
    network.activation = SquaredClippedRelu;
    network.outputBias = -1000;
    EXPECT_EQ(NetworkValue(network, us.data(), them.data()), -12) << kernels->name;
    network.activation = ClippedRelu;
    network.outputBias = 1000;
    EXPECT_EQ(NetworkValue(network, us.data(), them.data()), 36) << kernels->name;
  }
}

} // namespace
