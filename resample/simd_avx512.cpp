// Vector kernels for AVX-512F (16 lanes). Compiled with -mavx512f -mavx2 -mfma.
#include <immintrin.h>

#include <cstdint>

namespace {

struct V {
    static constexpr int kLanes = 16;
    using Reg = __m512;
    static Reg load(const float* p) { return _mm512_loadu_ps(p); }
    static void store(float* p, Reg v) { _mm512_storeu_ps(p, v); }
    static Reg zero() { return _mm512_setzero_ps(); }
    static Reg set1(float w) { return _mm512_set1_ps(w); }
    // One rounding: exactly the single-precision value of a * b + c.
    static Reg fmadd(Reg a, Reg b, Reg c) { return _mm512_fmadd_ps(a, b, c); }
    using Index = __m512i;
    static Index loadIndex(const std::int32_t* idx) { return _mm512_loadu_si512(idx); }
    // Picks lanes 0..15 from the 16 samples in lo.
    static Reg lookup1(Reg lo, Index i) { return _mm512_permutexvar_ps(i, lo); }
    // Picks lanes 0..31 from the 32 samples lo:hi.
    static Reg lookup(Reg lo, Reg hi, Index i) { return _mm512_permutex2var_ps(lo, i, hi); }
    static Reg clampRound(Reg v) {
        const Reg clamped = _mm512_min_ps(_mm512_max_ps(v, zero()), set1(255.0f));
        return _mm512_roundscale_ps(clamped, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    }
};

}  // namespace

#define VISTREL_SIMD_NAMESPACE avx512
#define VISTREL_SIMD_NAME "avx512"
#include "resample/simd_impl.h"

namespace vistrel::simd {
const Kernels* Avx512Kernels() {
    return &avx512::kKernels;
}
}  // namespace vistrel::simd
