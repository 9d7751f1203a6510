// The SSE2 kernels, eight 16-bit lanes: the baseline of every x86-64
// processor (and of the 32-bit Windows build).
#include <emmintrin.h>

#include "eval/network_kernels.h"
#include "eval/network_simd.h"

namespace {

// Half the width of the AVX2 type, so the same templates take twice as many steps over a row.
struct Sse2 {
  using Vector = __m128i;
  static constexpr int Lanes = 8;
  static Vector Zero() { return _mm_setzero_si128(); }
  static Vector Fill(int16_t value) { return _mm_set1_epi16(value); }
  static Vector Load(const int16_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const Vector*>(p));
  }
  static void Store(int16_t* p, Vector v) { _mm_storeu_si128(reinterpret_cast<Vector*>(p), v); }
  static Vector Add16(Vector a, Vector b) { return _mm_add_epi16(a, b); }
  static Vector Sub16(Vector a, Vector b) { return _mm_sub_epi16(a, b); }
  // The comparison is signed, as is Max, so negative hidden values clamp to 0 instead of counting
  // as large ones.
  static Vector Min(Vector a, Vector b) { return _mm_min_epi16(a, b); }
  static Vector Max(Vector a, Vector b) { return _mm_max_epi16(a, b); }
  static Vector Multiply(Vector a, Vector b) { return _mm_mullo_epi16(a, b); }
  // Multiplies signed 16-bit lanes and adds neighbouring products, leaving four 32-bit sums.
  static Vector MultiplyAdd(Vector a, Vector b) { return _mm_madd_epi16(a, b); }
  static Vector Add32(Vector a, Vector b) { return _mm_add_epi32(a, b); }
  // Swaps the 64-bit halves and adds, then swaps neighbours and adds: 1, 2, 3, 4 gives 4, 6, 4, 6,
  // then 10 in every lane.
  static int32_t Total32(Vector v) {
    v = _mm_add_epi32(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2)));
    v = _mm_add_epi32(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm_cvtsi128_si32(v);
  }
};

} // namespace

// The extern declaration in network_kernels.h must be seen first, since a const at namespace scope
// would otherwise be local to its file.
const NetworkKernels Sse2NetworkKernels = {"sse2", ClippedSumOf<Sse2>, SquaredClippedSumOf<Sse2>,
                                           UpdateOf<Sse2>};
