// The network's inner loops as a table of functions: plain C++, SSE2 and
// AVX2 versions that give the same bits. The evaluation takes the fastest
// the processor runs, chosen once; the tests and the bench name one.
#pragma once

#include <cstdint>

// Feature weights and biases are real x QA, so the activations clamp the
// hidden values to [0, QA] (real [0, 1]).
constexpr int NetworkQA = 255;

struct NetworkKernels {
  const char* name;
  // The output layer's sum over both halves of an accumulator, `hidden`
  // values each: every value clamped to [0, QA] (and squared for the
  // squared activation) times its weight, the side to move's half against
  // weights[0..hidden), the other against weights[hidden..2 hidden). The
  // sum is taken modulo 2^32, so any order of adding gives the same bits.
  int32_t (*clippedSum)(const int16_t* us, const int16_t* them, const int16_t* weights, int hidden);
  int32_t (*squaredClippedSum)(const int16_t* us, const int16_t* them, const int16_t* weights,
                               int hidden);
  // out = from + the rows of `added` - the rows of `removed`, `hidden`
  // 16-bit values each, wrapping; `out` may be `from`.
  void (*update)(int16_t* out, const int16_t* from, const int16_t* const* added, int addedCount,
                 const int16_t* const* removed, int removedCount, int hidden);
};

extern const NetworkKernels PlainNetworkKernels;
#if defined(__x86_64__) || defined(__i386__)
#define KORVANE_NETWORK_SIMD 1
extern const NetworkKernels Sse2NetworkKernels;
extern const NetworkKernels Avx2NetworkKernels;
#endif

// Whether this processor (and its system) runs the AVX2 kernels.
bool Avx2Available();
// The fastest kernels this processor runs: AVX2 where it has them, else
// SSE2 on x86, else plain C++. Chosen at the first call.
const NetworkKernels& FastestNetworkKernels();
