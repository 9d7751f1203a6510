#include <array>

#include "egtb/compressed_format.h"

namespace {

// Entry i holds entry i XOR 255 of the reflected CRC-32 table: indexing
// through the complement folds the inversion of each input byte into the
// lookup.
std::array<uint32_t, 256> BuildTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int step = 0; step < 8; ++step) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
    table[i ^ 255] = c;
  }
  return table;
}

} // namespace

uint32_t TbChecksum(const uint8_t* bytes, size_t count) {
  static const std::array<uint32_t, 256> table = BuildTable();
  uint32_t c = 0;
  for (size_t i = 0; i < count; ++i) c = (c >> 8) ^ table[(c ^ bytes[i]) & 255];
  return c;
}
