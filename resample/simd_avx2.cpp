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
    // Eight BGR pixels (exactly 24 bytes read) -> one lane each: B | G << 8 | R << 16.
    static Reg loadPixels(const std::uint8_t* p) {
        const __m256i raw = _mm256_maskload_epi32(reinterpret_cast<const int*>(p),
                                                  _mm256_setr_epi32(-1, -1, -1, -1, -1, -1, 0, 0));
        // Four pixels (12 bytes) to each 128-bit half, then three bytes to each lane.
        const __m256i spread =
            _mm256_permutevar8x32_epi32(raw, _mm256_setr_epi32(0, 1, 2, 0, 3, 4, 5, 0));
        const __m256i bytes =
            _mm256_setr_epi8(0, 1, 2, -128, 3, 4, 5, -128, 6, 7, 8, -128, 9, 10, 11, -128, 0, 1, 2,
                             -128, 3, 4, 5, -128, 6, 7, 8, -128, 9, 10, 11, -128);
        return _mm256_castsi256_ps(_mm256_shuffle_epi8(spread, bytes));
    }
    // Exactly 24 bytes as they lie -> lanes 0..5, four bytes each; lanes 6 and 7 zero.
    static Reg loadBytes(const std::uint8_t* p) {
        return _mm256_castsi256_ps(_mm256_maskload_epi32(
            reinterpret_cast<const int*>(p), _mm256_setr_epi32(-1, -1, -1, -1, -1, -1, 0, 0)));
    }
    // Byte Q of each lane, as a float.
    template <int Q>
    static Reg byteAsFloat(Reg v) {
        __m256i d = _mm256_castps_si256(v);
        if constexpr (Q > 0) d = _mm256_srli_epi32(d, 8 * Q);
        if constexpr (Q < 3) d = _mm256_and_si256(d, _mm256_set1_epi32(0xFF));
        return _mm256_cvtepi32_ps(d);
    }
    // Lanes of loadPixels -> the three channels as floats.
    static void splitPixels(Reg pixels, Reg* blue, Reg* green, Reg* red) {
        const __m256i p = _mm256_castps_si256(pixels);
        const __m256i low = _mm256_set1_epi32(0xFF);
        *blue = _mm256_cvtepi32_ps(_mm256_and_si256(p, low));
        *green = _mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(p, 8), low));
        *red = _mm256_cvtepi32_ps(_mm256_srli_epi32(p, 16));
    }
    // Eight pixels from three planes of whole numbers 0..255 -> exactly 24 BGR bytes.
    static void storePixels(const float* blue, const float* green, const float* red,
                            std::uint8_t* out) {
        const __m256i pixels = _mm256_or_si256(
            _mm256_or_si256(_mm256_cvtps_epi32(_mm256_loadu_ps(blue)),
                            _mm256_slli_epi32(_mm256_cvtps_epi32(_mm256_loadu_ps(green)), 8)),
            _mm256_slli_epi32(_mm256_cvtps_epi32(_mm256_loadu_ps(red)), 16));
        // Three bytes of each pixel to the front of its 128-bit half, then the halves together.
        const __m256i bytes = _mm256_shuffle_epi8(
            pixels,
            _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -128, -128, -128, -128, 0, 1,
                             2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -128, -128, -128, -128));
        const __m256i packed =
            _mm256_permutevar8x32_epi32(bytes, _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7));
        _mm256_maskstore_epi32(reinterpret_cast<int*>(out),
                               _mm256_setr_epi32(-1, -1, -1, -1, -1, -1, 0, 0), packed);
    }
    // r[i][j] <-> r[j][i]
    static void transpose(Reg* r) {
        Reg t[8], u[8];
        for (int q = 0; q < 2; ++q) {
            Reg* a = r + 4 * q;
            t[4 * q + 0] = _mm256_unpacklo_ps(a[0], a[1]);
            t[4 * q + 1] = _mm256_unpackhi_ps(a[0], a[1]);
            t[4 * q + 2] = _mm256_unpacklo_ps(a[2], a[3]);
            t[4 * q + 3] = _mm256_unpackhi_ps(a[2], a[3]);
            // u[4q + m]: column m (and 4 + m) of rows 4q .. 4q + 3, per 128-bit half
            u[4 * q + 0] = _mm256_shuffle_ps(t[4 * q + 0], t[4 * q + 2], 0x44);
            u[4 * q + 1] = _mm256_shuffle_ps(t[4 * q + 0], t[4 * q + 2], 0xEE);
            u[4 * q + 2] = _mm256_shuffle_ps(t[4 * q + 1], t[4 * q + 3], 0x44);
            u[4 * q + 3] = _mm256_shuffle_ps(t[4 * q + 1], t[4 * q + 3], 0xEE);
        }
        for (int m = 0; m < 4; ++m) {
            r[m] = _mm256_permute2f128_ps(u[m], u[4 + m], 0x20);
            r[4 + m] = _mm256_permute2f128_ps(u[m], u[4 + m], 0x31);
        }
    }
};

}  // namespace

#define VISTREL_SIMD_NAMESPACE avx2
#define VISTREL_SIMD_NAME "avx2"
#include "resample/simd_impl.h"

#include "resample/cpu_features.h"

namespace vistrel::simd {
const Kernels* Avx2Kernels() {
    if (!cpu::HasAvx2Fma()) return nullptr;
    return &avx2::kKernels;
}
}  // namespace vistrel::simd
