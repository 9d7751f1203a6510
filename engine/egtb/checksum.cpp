// TbChecksum: CRC-32 (reflected, polynomial 0xEDB88320) started at 0, not
// inverted, over the complements of the bytes. Blocks are checked as they
// are decoded, so it must be fast: x86 processors with carry-less multiply
// fold 64 bytes a step, others take sixteen table lookups per 16 bytes.
#include <array>
#include <bit>
#include <cstring>

#include "egtb/compressed_format.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TB_CHECKSUM_FOLDS 1
#endif

namespace {

static_assert(std::endian::native == std::endian::little,
              "eight bytes are folded in as one little-endian word");

constexpr uint32_t ReflectedPolynomial = 0xEDB88320u;

// Table k gives the change of the register for a byte followed by k zero
// bytes, so that the lookups of 16 bytes do not wait on each other.
constexpr int SliceBytes = 16;
using SliceTables = std::array<std::array<uint32_t, 256>, SliceBytes>;

SliceTables BuildTables() {
  SliceTables tables{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int step = 0; step < 8; ++step) c = (c & 1) ? (c >> 1) ^ ReflectedPolynomial : c >> 1;
    tables[0][i] = c;
  }
  for (int k = 1; k < SliceBytes; ++k)
    for (uint32_t i = 0; i < 256; ++i)
      tables[k][i] = (tables[k - 1][i] >> 8) ^ tables[0][tables[k - 1][i] & 255];
  return tables;
}

uint32_t TableChecksum(const uint8_t* bytes, size_t count, uint32_t c) {
  static const SliceTables t = BuildTables();
  for (; count >= SliceBytes; bytes += SliceBytes, count -= SliceBytes) {
    uint64_t a, b;
    std::memcpy(&a, bytes, 8);
    std::memcpy(&b, bytes + 8, 8);
    a = ~a ^ c;
    b = ~b;
    c = t[15][a & 255] ^ t[14][(a >> 8) & 255] ^ t[13][(a >> 16) & 255] ^ t[12][(a >> 24) & 255] ^
        t[11][(a >> 32) & 255] ^ t[10][(a >> 40) & 255] ^ t[9][(a >> 48) & 255] ^ t[8][a >> 56] ^
        t[7][b & 255] ^ t[6][(b >> 8) & 255] ^ t[5][(b >> 16) & 255] ^ t[4][(b >> 24) & 255] ^
        t[3][(b >> 32) & 255] ^ t[2][(b >> 40) & 255] ^ t[1][(b >> 48) & 255] ^ t[0][b >> 56];
  }
  for (; count > 0; ++bytes, --count) c = (c >> 8) ^ t[0][(c ^ ~uint32_t(*bytes)) & 255];
  return c;
}

#if defined(TB_CHECKSUM_FOLDS)

// Carry-less multiplication moves the register's effect 512 or 128 bits
// further on, so that 64 bytes are folded in a step; the constants work in
// the reflected domain: x^n mod P bit-reversed over 32 bits and shifted left
// once, with P = 0x104C11DB7 the polynomial unreflected.
constexpr uint64_t UnreflectedPolynomial = 0x104C11DB7;

constexpr uint64_t Reverse(uint64_t v, int bits) {
  uint64_t r = 0;
  for (int i = 0; i < bits; ++i) r |= ((v >> i) & 1) << (bits - 1 - i);
  return r;
}

constexpr uint64_t FoldConstant(int n) {
  uint64_t r = 1;
  for (int i = 0; i < n; ++i) {
    r <<= 1;
    if (r >> 32) r ^= UnreflectedPolynomial;
  }
  return Reverse(r, 32) << 1;
}

// floor(x^64 / P), for Barrett's reduction of the last 64 bits.
constexpr uint64_t BarrettQuotient() {
  uint64_t remainder = 0, quotient = 0;
  for (int bit = 64; bit >= 0; --bit) {
    remainder = remainder << 1 | (bit == 64 ? 1 : 0);
    quotient <<= 1;
    if (remainder >> 32) {
      remainder ^= UnreflectedPolynomial;
      quotient |= 1;
    }
  }
  return quotient;
}

// Pairs are {low half, high half} of a 128-bit register.
constexpr uint64_t Fold4[2] = {FoldConstant(4 * 128 + 32), FoldConstant(4 * 128 - 32)};
constexpr uint64_t Fold1[2] = {FoldConstant(128 + 32), FoldConstant(128 - 32)};
constexpr uint64_t Fold64 = FoldConstant(64);
constexpr uint64_t Barrett[2] = {Reverse(UnreflectedPolynomial, 33),
                                 Reverse(BarrettQuotient(), 33)};
static_assert(Barrett[0] == (uint64_t(ReflectedPolynomial) << 1 | 1), "P reflected");

constexpr size_t FoldBytes = 64;

[[gnu::target("pclmul,sse2")]] inline __m128i Load(const uint8_t* p) {
  // The bytes enter complemented.
  return _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), _mm_set1_epi32(-1));
}

// x moved 128 bits further on by the constants k (one per half), plus next.
[[gnu::target("pclmul,sse2")]] inline __m128i Fold(__m128i x, __m128i k, __m128i next) {
  return _mm_xor_si128(
      _mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11)), next);
}

// Folds whole 16-byte pieces, at least four of them, into the register c.
[[gnu::target("pclmul,sse2")]] uint32_t FoldedChecksum(const uint8_t* bytes, size_t count,
                                                       uint32_t c) {
  const __m128i fold4 = _mm_set_epi64x(Fold4[1], Fold4[0]);
  const __m128i fold1 = _mm_set_epi64x(Fold1[1], Fold1[0]);
  const __m128i fold64 = _mm_set_epi64x(0, Fold64);
  const __m128i barrett = _mm_set_epi64x(Barrett[1], Barrett[0]);
  const __m128i low32 = _mm_setr_epi32(-1, 0, -1, 0);

  __m128i x1 = _mm_xor_si128(Load(bytes), _mm_cvtsi32_si128(int(c)));
  __m128i x2 = Load(bytes + 16), x3 = Load(bytes + 32), x4 = Load(bytes + 48);
  for (bytes += FoldBytes, count -= FoldBytes; count >= FoldBytes;
       bytes += FoldBytes, count -= FoldBytes) {
    x1 = Fold(x1, fold4, Load(bytes));
    x2 = Fold(x2, fold4, Load(bytes + 16));
    x3 = Fold(x3, fold4, Load(bytes + 32));
    x4 = Fold(x4, fold4, Load(bytes + 48));
  }
  x1 = Fold(Fold(Fold(x1, fold1, x2), fold1, x3), fold1, x4);
  for (; count >= 16; bytes += 16, count -= 16) x1 = Fold(x1, fold1, Load(bytes));

  // 128 bits to 64, to 32, then Barrett's reduction to the register.
  x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), _mm_clmulepi64_si128(x1, fold1, 0x10));
  x1 = _mm_xor_si128(_mm_srli_si128(x1, 4),
                     _mm_clmulepi64_si128(_mm_and_si128(x1, low32), fold64, 0x00));
  __m128i q = _mm_clmulepi64_si128(_mm_and_si128(x1, low32), barrett, 0x10);
  q = _mm_clmulepi64_si128(_mm_and_si128(q, low32), barrett, 0x00);
  return uint32_t(_mm_cvtsi128_si32(_mm_srli_si128(_mm_xor_si128(x1, q), 4)));
}

#endif

} // namespace

uint32_t TbChecksum(const uint8_t* bytes, size_t count) {
  uint32_t c = 0;
#if defined(TB_CHECKSUM_FOLDS)
  static const bool folds = __builtin_cpu_supports("pclmul");
  if (folds && count >= FoldBytes) {
    const size_t whole = count & ~size_t(15);
    c = FoldedChecksum(bytes, whole, c);
    bytes += whole;
    count -= whole;
  }
#endif
  return TableChecksum(bytes, count, c);
}
