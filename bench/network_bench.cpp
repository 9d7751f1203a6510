// The network's costs on positions and moves from random games: one
// evaluation of an up-to-date ply, one accumulator update (both sides, from
// a move's changes) and one full refresh, in nanoseconds, for
// random networks of 256 and 512 hidden values with each kernel this
// processor runs.
//
//   network_bench                      the table
//   network_bench --placeholder FILE   writes the placeholder default network
//   network_bench --random HIDDEN FILE writes a random network of that size,
//                                      the table's, for speed measurements
//                                      of the search (bench/network_speed.sh)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "board/fen.h"
#include "board/make_move.h"
#include "board/notation.h"
#include "eval/network.h"
#include "eval/network_accumulator.h"
#include "eval/network_kernels.h"
#include "tests/support/random_network.h"

namespace {

constexpr int SampleCount = 4096;
constexpr double SecondsPerMeasure = 0.4;
// The placeholder: a small network of fixed random weights.
constexpr int PlaceholderHidden = 32;
constexpr uint64_t PlaceholderSeed = 20240314;
// The measured networks' seed.
constexpr uint64_t MeasuredSeed = 7;

struct Sample {
  Position parent;
  Move move;
};

std::vector<Sample> DrawSamples() {
  std::mt19937 random(1618);
  std::vector<Sample> samples;
  while (static_cast<int>(samples.size()) < SampleCount) {
    Position pos;
    ParseFen(StartFen, pos);
    for (int ply = 0; ply < 160 && static_cast<int>(samples.size()) < SampleCount; ++ply) {
      MoveList legal;
      if (LegalMoves(pos, legal) == 0) break;
      const Move move = legal.entries[random() % legal.count].move;
      samples.push_back({pos, move});
      MakeMove(pos, move);
    }
  }
  return samples;
}

// Nanoseconds per call of `step(sample)`, over the samples in turn for
// about SecondsPerMeasure.
template <typename Step> double NanosecondsPer(const std::vector<Sample>& samples, Step step) {
  using Clock = std::chrono::steady_clock;
  long calls = 0;
  const Clock::time_point start = Clock::now();
  double seconds = 0;
  do {
    for (const Sample& sample : samples) step(sample);
    calls += static_cast<long>(samples.size());
    seconds = std::chrono::duration<double>(Clock::now() - start).count();
  } while (seconds < SecondsPerMeasure);
  return seconds * 1e9 / static_cast<double>(calls);
}

void Measure(const std::vector<Sample>& samples, int hidden, const NetworkKernels& kernels) {
  Network network;
  const std::vector<uint8_t> file = RandomNetworkFile(hidden, SquaredClippedRelu, MeasuredSeed);
  if (!LoadNetwork(network, file).loaded) return;
  network.kernels = &kernels;
  NetworkStack stack;
  if (!PrepareNetworkStack(stack, network)) return;

  // Evaluations of up-to-date plies, one position each; updates from a
  // ply kept current (the cost does not depend on its values); refreshes.
  // A checksum of the values keeps the compiler from dropping the work.
  long total = 0;
  for (int ply = 0; ply < NetworkPlies; ++ply)
    RefreshAccumulator(network, stack, ply, samples[ply].parent);
  int ply = 0;
  const double evaluation = NanosecondsPer(samples, [&](const Sample& s) {
    ply = (ply + 1) % NetworkPlies;
    total += EvaluateNetwork(network, stack, ply, s.parent.sideToMove);
  });
  const double update = NanosecondsPer(samples, [&](const Sample& s) {
    PushMove(stack, 1, s.parent, s.move);
    UpdateAccumulators(network, stack, 1);
  });
  total += AccumulatorOf(stack, 1, WHITE)[0];
  const double refresh = NanosecondsPer(
      samples, [&](const Sample& s) { RefreshAccumulator(network, stack, 0, s.parent); });
  total += AccumulatorOf(stack, 0, WHITE)[0];
  std::printf("%6d  %-6s  %8.1f  %9.1f  %10.1f   (%ld)\n", hidden, kernels.name, evaluation, update,
              refresh, total % 10);
}

// Writes the file at `path`; 0, or 1 with a message.
int WriteNetwork(const char* path, const std::vector<uint8_t>& file, int hidden) {
  std::FILE* out = std::fopen(path, "wb");
  const bool written = out != nullptr &&
                       std::fwrite(file.data(), 1, file.size(), out) == file.size() &&
                       std::fclose(out) == 0;
  if (!written) {
    std::fprintf(stderr, "cannot write %s\n", path);
    return 1;
  }
  std::printf("%s: %zu bytes, hidden %d\n", path, file.size(), hidden);
  return 0;
}

int WritePlaceholder(const char* path) {
  return WriteNetwork(path,
                      RandomNetworkFile(PlaceholderHidden, SquaredClippedRelu, PlaceholderSeed),
                      PlaceholderHidden);
}

int WriteRandom(const char* hidden, const char* path) {
  const int size = std::atoi(hidden);
  if (size < NetworkMinHidden || size > NetworkMaxHidden || size % NetworkHiddenStep != 0) {
    std::fprintf(stderr, "hidden size %s: a multiple of %d from %d to %d\n", hidden,
                 NetworkHiddenStep, NetworkMinHidden, NetworkMaxHidden);
    return 1;
  }
  return WriteNetwork(path, RandomNetworkFile(size, SquaredClippedRelu, MeasuredSeed), size);
}

} // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--placeholder") == 0) return WritePlaceholder(argv[2]);
  if (argc == 4 && std::strcmp(argv[1], "--random") == 0) return WriteRandom(argv[2], argv[3]);
  const std::vector<Sample> samples = DrawSamples();
  std::vector<const NetworkKernels*> kernels = {&PlainNetworkKernels};
#if defined(KORVANE_NETWORK_SIMD)
  kernels.push_back(&Sse2NetworkKernels);
  if (Avx2Available()) kernels.push_back(&Avx2NetworkKernels);
#endif
  std::printf("hidden  kernel   eval ns  update ns  refresh ns\n");
  for (const int hidden : {256, 512})
    for (const NetworkKernels* k : kernels) Measure(samples, hidden, *k);
  return 0;
}
