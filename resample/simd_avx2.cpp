// Vector kernels for AVX2 with FMA (8 lanes). Compiled with -mavx2 -mfma.
#include <immintrin.h>

#include <cstdint>

namespace {

struct V {
    static constexpr int kLanes = 8;
    using Reg = __m256;
    static Reg load(const float* p) { return _mm256_loadu_ps(p); }
    static void store(float* p, Reg v) { _mm256_storeu_ps(p, v); }
    static Reg zero() { return _mm256_setzero_ps(); }
    static Reg set1(float w) { return _mm256_set1_ps(w); }
    // One rounding: exactly the single-precision value of a * b + c.
    static Reg fmadd(Reg a, Reg b, Reg c) { return _mm256_fmadd_ps(a, b, c); }
    using Index = __m256i;
    static Index loadIndex(const std::int32_t* idx) {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(idx));
    }
    // Picks lanes 0..7 from the 8 samples in lo.
    static Reg lookup1(Reg lo, Index i) { return _mm256_permutevar8x32_ps(lo, i); }
    // Picks lanes 0..15 from the 16 samples lo:hi.
    static Reg lookup(Reg lo, Reg hi, Index i) {
        const __m256 fromHi = _mm256_castsi256_ps(_mm256_slli_epi32(i, 28));
        return _mm256_blendv_ps(_mm256_permutevar8x32_ps(lo, i), _mm256_permutevar8x32_ps(hi, i),
                                fromHi);
    }
    static Reg clampRound(Reg v) {
        const Reg clamped = _mm256_min_ps(_mm256_max_ps(v, zero()), set1(255.0f));
        return _mm256_round_ps(clamped, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    }
};

}  // namespace

#define VISTREL_SIMD_NAMESPACE avx2
#define VISTREL_SIMD_NAME "avx2"
#include "resample/simd_impl.h"

namespace vistrel::simd {
const Kernels* Avx2Kernels() {
    return &avx2::kKernels;
}
}  // namespace vistrel::simd
