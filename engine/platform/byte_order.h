// Little-endian reads and writes at fixed offsets of byte records that cross
// the library boundary or come from files; never cast a record pointer to a
// struct.
#pragma once

#include <cstddef>
#include <cstdint>

inline uint16_t ReadU16(const uint8_t* p, size_t offset) {
  return static_cast<uint16_t>(p[offset] | (p[offset + 1] << 8));
}
inline int16_t ReadI16(const uint8_t* p, size_t offset) {
  return static_cast<int16_t>(ReadU16(p, offset));
}
inline uint32_t ReadU32(const uint8_t* p, size_t offset) {
  return static_cast<uint32_t>(p[offset]) | (static_cast<uint32_t>(p[offset + 1]) << 8) |
         (static_cast<uint32_t>(p[offset + 2]) << 16) |
         (static_cast<uint32_t>(p[offset + 3]) << 24);
}
inline int32_t ReadI32(const uint8_t* p, size_t offset) {
  return static_cast<int32_t>(ReadU32(p, offset));
}
inline void WriteU16(uint8_t* p, size_t offset, uint16_t v) {
  p[offset] = static_cast<uint8_t>(v);
  p[offset + 1] = static_cast<uint8_t>(v >> 8);
}
inline void WriteI16(uint8_t* p, size_t offset, int16_t v) {
  WriteU16(p, offset, static_cast<uint16_t>(v));
}
inline void WriteU32(uint8_t* p, size_t offset, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[offset + i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void WriteI32(uint8_t* p, size_t offset, int32_t v) {
  WriteU32(p, offset, static_cast<uint32_t>(v));
}
