// The AVX2 kernels, sixteen 16-bit lanes. This file alone is compiled for
// AVX2; the evaluation calls it only where the processor has it.
#include <immintrin.h>

#include "eval/network_kernels.h"
#include "eval/network_simd.h"

namespace {

// Supplies the operations the shared templates are written in. Hidden sizes are multiples of 32,
// so steps of 16 end exactly at the last value.
struct Avx2 {
  using Vector = __m256i;
  static constexpr int Lanes = 16;
  static Vector Zero() { return _mm256_setzero_si256(); }
  static Vector Fill(int16_t value) { return _mm256_set1_epi16(value); }
  static Vector Load(const int16_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const Vector*>(p));
  }
  static void Store(int16_t* p, Vector v) { _mm256_storeu_si256(reinterpret_cast<Vector*>(p), v); }
  // Wraps rather than saturates, as the plain kernel does, so removing a row exactly undoes adding
  // it.
  static Vector Add16(Vector a, Vector b) { return _mm256_add_epi16(a, b); }
  static Vector Sub16(Vector a, Vector b) { return _mm256_sub_epi16(a, b); }
  static Vector Min(Vector a, Vector b) { return _mm256_min_epi16(a, b); }
  static Vector Max(Vector a, Vector b) { return _mm256_max_epi16(a, b); }
  // Keeps the low 16 bits of each product, which is exact for the squared activation: 255 x 127 =
  // 32385.
  static Vector Multiply(Vector a, Vector b) { return _mm256_mullo_epi16(a, b); }
  static Vector MultiplyAdd(Vector a, Vector b) { return _mm256_madd_epi16(a, b); }
  static Vector Add32(Vector a, Vector b) { return _mm256_add_epi32(a, b); }
  static int32_t Total32(Vector v) {
    // Folds eight lanes to four, two and one. Lanes 1 to 8 become 6, 8, 10, 12, then 16 and 20
    // repeated, then 36 in the lowest lane.
    __m128i half = _mm_add_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
    half = _mm_add_epi32(half, _mm_shuffle_epi32(half, _MM_SHUFFLE(1, 0, 3, 2)));
    half = _mm_add_epi32(half, _mm_shuffle_epi32(half, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm_cvtsi128_si32(half);
  }
};

} // namespace

const NetworkKernels Avx2NetworkKernels = {"avx2", ClippedSumOf<Avx2>, SquaredClippedSumOf<Avx2>,
                                           UpdateOf<Avx2>};
