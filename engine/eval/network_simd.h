// The SIMD kernels written once over a vector type `V`: SSE2 and AVX2 each
// give V (lane count and intrinsics) and instantiate these. Included only by
// network_simd_*.cpp. Everything here stays local to the including file, and
// those files call nothing inline from elsewhere: code compiled for AVX2
// must not be shared with callers that run without it.
#pragma once

#include <cstdint>

#include "eval/network_kernels.h"

namespace {

// The output sum of the clipped activation: each pair of 16-bit products
// (QA x 32767 at most) meets in one 32-bit lane, and the lanes wrap.
template <typename V>
int32_t ClippedSumOf(const int16_t* us, const int16_t* them, const int16_t* weights, int hidden) {
  const typename V::Vector zero = V::Zero();
  const typename V::Vector top = V::Fill(NetworkQA);
  typename V::Vector sum = V::Zero();
  for (int i = 0; i < hidden; i += V::Lanes) {
    const typename V::Vector u = V::Min(V::Max(V::Load(us + i), zero), top);
    const typename V::Vector t = V::Min(V::Max(V::Load(them + i), zero), top);
    sum = V::Add32(sum, V::MultiplyAdd(u, V::Load(weights + i)));
    sum = V::Add32(sum, V::MultiplyAdd(t, V::Load(weights + hidden + i)));
  }
  return V::Total32(sum);
}

// The squared activation: value x weight fits 16 bits (QA x 127), and times
// the value again it is exact in a 32-bit lane.
template <typename V>
int32_t SquaredClippedSumOf(const int16_t* us, const int16_t* them, const int16_t* weights,
                            int hidden) {
  const typename V::Vector zero = V::Zero();
  const typename V::Vector top = V::Fill(NetworkQA);
  typename V::Vector sum = V::Zero();
  for (int i = 0; i < hidden; i += V::Lanes) {
    const typename V::Vector u = V::Min(V::Max(V::Load(us + i), zero), top);
    const typename V::Vector t = V::Min(V::Max(V::Load(them + i), zero), top);
    sum = V::Add32(sum, V::MultiplyAdd(V::Multiply(u, V::Load(weights + i)), u));
    sum = V::Add32(sum, V::MultiplyAdd(V::Multiply(t, V::Load(weights + hidden + i)), t));
  }
  return V::Total32(sum);
}

// One pass over the values: `from` plus the added rows minus the removed
// ones. Inlined into each call of UpdateOf, so that a move's counts, given
// there as constants, unroll the inner loops.
template <typename V>
[[gnu::always_inline]] inline void
UpdateRows(int16_t* out, const int16_t* from, const int16_t* const* added, int addedCount,
           const int16_t* const* removed, int removedCount, int hidden) {
  for (int i = 0; i < hidden; i += V::Lanes) {
    typename V::Vector value = V::Load(from + i);
    for (int a = 0; a < addedCount; ++a) value = V::Add16(value, V::Load(added[a] + i));
    for (int r = 0; r < removedCount; ++r) value = V::Sub16(value, V::Load(removed[r] + i));
    V::Store(out + i, value);
  }
}

template <typename V>
void UpdateOf(int16_t* out, const int16_t* from, const int16_t* const* added, int addedCount,
              const int16_t* const* removed, int removedCount, int hidden) {
  // A quiet move, a capture or en passant, castling; else any counts (a
  // refresh adds every man's row).
  if (addedCount == 1 && removedCount == 1)
    UpdateRows<V>(out, from, added, 1, removed, 1, hidden);
  else if (addedCount == 1 && removedCount == 2)
    UpdateRows<V>(out, from, added, 1, removed, 2, hidden);
  else if (addedCount == 2 && removedCount == 2)
    UpdateRows<V>(out, from, added, 2, removed, 2, hidden);
  else
    UpdateRows<V>(out, from, added, addedCount, removed, removedCount, hidden);
}

} // namespace
