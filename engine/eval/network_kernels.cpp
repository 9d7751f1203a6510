// The plain C++ kernels, which define the bits the SIMD ones must give, and
// the choice of kernels for this processor.
#include "eval/network_kernels.h"

#include <algorithm>

namespace {

inline uint32_t Clipped(int16_t value) {
  return static_cast<uint32_t>(std::clamp<int>(value, 0, NetworkQA));
}

// The products fit 32 bits (QA x 32767, or QA x QA x 127); their sum is
// taken in unsigned arithmetic, which wraps as the SIMD lanes do.
int32_t ClippedSum(const int16_t* us, const int16_t* them, const int16_t* weights, int hidden) {
  uint32_t sum = 0;
  for (int i = 0; i < hidden; ++i) {
    sum += Clipped(us[i]) * static_cast<uint32_t>(weights[i]);
    sum += Clipped(them[i]) * static_cast<uint32_t>(weights[hidden + i]);
  }
  return static_cast<int32_t>(sum);
}

int32_t SquaredClippedSum(const int16_t* us, const int16_t* them, const int16_t* weights,
                          int hidden) {
  uint32_t sum = 0;
  for (int i = 0; i < hidden; ++i) {
    const uint32_t u = Clipped(us[i]), t = Clipped(them[i]);
    sum += u * u * static_cast<uint32_t>(weights[i]);
    sum += t * t * static_cast<uint32_t>(weights[hidden + i]);
  }
  return static_cast<int32_t>(sum);
}

void Update(int16_t* out, const int16_t* from, const int16_t* const* added, int addedCount,
            const int16_t* const* removed, int removedCount, int hidden) {
  for (int i = 0; i < hidden; ++i) {
    uint16_t value = static_cast<uint16_t>(from[i]);
    for (int a = 0; a < addedCount; ++a) value += static_cast<uint16_t>(added[a][i]);
    for (int r = 0; r < removedCount; ++r) value -= static_cast<uint16_t>(removed[r][i]);
    out[i] = static_cast<int16_t>(value);
  }
}

} // namespace

const NetworkKernels PlainNetworkKernels = {"plain", ClippedSum, SquaredClippedSum, Update};

bool Avx2Available() {
#if defined(KORVANE_NETWORK_SIMD)
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

const NetworkKernels& FastestNetworkKernels() {
#if defined(KORVANE_NETWORK_SIMD)
  static const NetworkKernels& chosen = Avx2Available() ? Avx2NetworkKernels : Sse2NetworkKernels;
  return chosen;
#else
  return PlainNetworkKernels;
#endif
}
