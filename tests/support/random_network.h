// Random valid network files from a seed, for the tests and the bench, and
// for the placeholder default network: small weights, the same bytes on
// every platform (the numbers come from SplitMix64, not from <random>'s
// distributions, whose results the standard leaves open).
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "eval/network.h"
#include "platform/byte_order.h"

struct NetworkRandom {
  uint64_t state;
  uint64_t Next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform in [low, high].
  int Between(int low, int high) {
    return low + static_cast<int>(Next() % static_cast<uint64_t>(high - low + 1));
  }
};

// Writes the payload's checksum into the header (after a test has changed
// the payload, too).
inline void ResealNetworkFile(std::vector<uint8_t>& file) {
  WriteU32(file.data(), NetworkChecksumAt,
           NetworkChecksum(std::span<const uint8_t>(file).subspan(NetworkHeaderBytes)));
}

// Feature weights in [-20, 20], biases in [0, 60] and output weights in
// [-32, 32] keep the values of real positions within a few hundred
// centipawns, with some hidden values clamped at each end.
inline std::vector<uint8_t> RandomNetworkFile(int hidden, int activation, uint64_t seed) {
  NetworkRandom random{seed};
  const uint32_t payload = NetworkPayloadBytes(hidden);
  std::vector<uint8_t> file(NetworkHeaderBytes + payload);
  uint8_t* p = file.data();
  std::memcpy(p, NetworkMagic, sizeof NetworkMagic);
  WriteU32(p, NetworkVersionAt, NetworkVersion);
  WriteU32(p, NetworkInputsAt, NetworkInputs);
  WriteU32(p, NetworkHiddenAt, static_cast<uint32_t>(hidden));
  WriteU32(p, NetworkOutputsAt, 1);
  WriteU32(p, NetworkActivationAt, static_cast<uint32_t>(activation));
  WriteU32(p, NetworkQAAt, NetworkQA);
  WriteU32(p, NetworkQBAt, NetworkQB);
  WriteU32(p, NetworkScaleAt, NetworkScale);
  WriteU32(p, NetworkPayloadBytesAt, payload);
  size_t at = NetworkHeaderBytes;
  auto values = [&](size_t count, int low, int high) {
    for (size_t i = 0; i < count; ++i, at += 2)
      WriteI16(p, at, static_cast<int16_t>(random.Between(low, high)));
  };
  values(static_cast<size_t>(NetworkInputs) * hidden, -20, 20);
  values(static_cast<size_t>(hidden), 0, 60);
  values(2 * static_cast<size_t>(hidden), -32, 32);
  WriteI32(p, at, random.Between(-NetworkQA * NetworkQB, NetworkQA * NetworkQB));
  ResealNetworkFile(file);
  return file;
}
