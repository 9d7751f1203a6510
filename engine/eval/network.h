// The evaluation network of the Modern style: 768 piece-square inputs into N
// hidden values per perspective, both perspectives into one output. The
// record holds the sizes read from a network file and the weights in 64-byte
// aligned storage of its own; a load parses and checks a whole file into a
// new record and replaces the caller's only when nothing was wrong.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <string>

#include "eval/network_kernels.h"

constexpr int NetworkInputs = 768;
constexpr int NetworkMinHidden = 32;
constexpr int NetworkMaxHidden = 4096;
// The hidden size is a multiple of this, so that every row of weights and
// every accumulator half starts on a 64-byte boundary.
constexpr int NetworkHiddenStep = 32;
// Fixed-point factors beside QA (network_kernels.h): output weights are
// real x QB, the output bias real x QA x QB; the output times Scale is
// centipawns.
constexpr int NetworkQB = 64;
constexpr int NetworkScale = 400;
// With the squared activation the kernels multiply a clamped value by its
// output weight in 16 bits: QA x 127 fits, a larger weight might not.
constexpr int NetworkSquaredWeightLimit = 127;

enum NetworkActivation { ClippedRelu = 0, SquaredClippedRelu = 1 };

struct AlignedFree {
  void operator()(int16_t* values) const { ::operator delete[](values, std::align_val_t{64}); }
};
using AlignedValues = std::unique_ptr<int16_t[], AlignedFree>;
// `count` values on a 64-byte boundary, or null when memory is short.
AlignedValues AllocateAligned(size_t count);

struct Network {
  int hidden = 0; // 0: no network
  int activation = SquaredClippedRelu;
  int32_t outputBias = 0;
  // Feature weights [768][hidden], feature biases [hidden], output weights
  // [2][hidden] (the side to move's half first), in one block.
  AlignedValues values;
  // The kernels the evaluation runs.
  const NetworkKernels* kernels = nullptr;
};

inline const int16_t* FeatureWeights(const Network& network, int feature) {
  return network.values.get() + static_cast<size_t>(feature) * network.hidden;
}
inline const int16_t* FeatureBiases(const Network& network) {
  return FeatureWeights(network, NetworkInputs);
}
inline const int16_t* OutputWeights(const Network& network) {
  return FeatureBiases(network) + network.hidden;
}

// What a load did: `fault` names what was wrong, and is empty on success.
struct NetworkLoad {
  bool loaded = false;
  std::string fault;
};

// Parses a network file held in memory (read from disk, or built into the
// program) into `network`; on any fault `network` is left as it was.
NetworkLoad LoadNetwork(Network& network, std::span<const uint8_t> file);
// Reads the file at `path` and loads it as LoadNetwork does; a missing or
// unreadable file is a fault too.
NetworkLoad LoadNetworkFile(Network& network, const std::string& path);

// The file: a header of little-endian 32-bit words after the magic, then
// the payload: feature weights, feature biases, output weights (16 bits
// each) and the output bias (32 bits).
constexpr char NetworkMagic[8] = {'K', 'O', 'R', 'V', 'N', 'N', 'U', 'E'};
constexpr uint32_t NetworkVersion = 1;
constexpr size_t NetworkVersionAt = 8;
constexpr size_t NetworkInputsAt = 12;
constexpr size_t NetworkHiddenAt = 16;
constexpr size_t NetworkOutputsAt = 20;
constexpr size_t NetworkActivationAt = 24;
constexpr size_t NetworkQAAt = 28;
constexpr size_t NetworkQBAt = 32;
constexpr size_t NetworkScaleAt = 36;
constexpr size_t NetworkPayloadBytesAt = 40;
constexpr size_t NetworkChecksumAt = 44;
constexpr size_t NetworkHeaderBytes = 48;

constexpr uint32_t NetworkPayloadBytes(int hidden) {
  return 2u * (NetworkInputs * hidden + hidden + 2 * hidden) + 4u;
}

// The payload's checksum: CRC-32 as zlib computes it.
uint32_t NetworkChecksum(std::span<const uint8_t> bytes);

// The value in centipawns, from the side to move's view, of the accumulator
// halves of the side to move (`us`) and of the other side (`them`).
int NetworkValue(const Network& network, const int16_t* us, const int16_t* them);
