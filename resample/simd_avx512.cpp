// Vector kernels for AVX-512F and BW (16 lanes). Compiled with -mavx512f -mavx512bw
// -mavx2 -mfma.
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
    // Bytes a whole-block access reaches from its start: loadPixels reads
    // kPixelReach, loadRowBytes kBytesReach, storeBlock writes kStoreReach (of which
    // the 48 bytes of sixteen pixels are the first). Near a row's end the callers
    // go through a buffer instead, as the AVX2 kernels do.
    static constexpr int kPixelReach = 64;
    static constexpr int kBytesReach = 64;
    static constexpr int kStoreReach = 64;
    // Sixteen BGR pixels: four (12 bytes) to each 128-bit quarter.
    static __m512i loadPixels(const std::uint8_t* p) {
        return _mm512_permutexvar_epi32(
            _mm512_setr_epi32(0, 1, 2, 0, 3, 4, 5, 0, 6, 7, 8, 0, 9, 10, 11, 0),
            _mm512_loadu_si512(p));
    }
    // The 48 bytes of sixteen pixels from each of sixteen rows, transposed as they
    // lie: lane r of p[j] is bytes 4j .. 4j + 3 of rows[r] + at.
    static void loadRowBytes(const std::uint8_t* const* rows, std::ptrdiff_t at, Reg* p) {
        for (int r = 0; r < kLanes; ++r) p[r] = _mm512_loadu_ps(rows[r] + at);
        transpose(p);
    }
    // Lane c of v[r] = block[L * c + r]: a block of columns turned to rows.
    static void rowsOfColumns(const float* block, Reg* v) {
        for (int c = 0; c < kLanes; ++c) v[c] = load(block + kLanes * c);
        transpose(v);
    }
    // Byte Q of each lane, as a float. The middle bytes are moved down by one
    // byte shuffle rather than a shift and a mask.
    template <int Q>
    static Reg byteAsFloat(Reg v) {
        __m512i d = _mm512_castps_si512(v);
        if constexpr (Q == 0) {
            d = _mm512_and_si512(d, _mm512_set1_epi32(0xFF));
        } else if constexpr (Q == 3) {
            d = _mm512_srli_epi32(d, 24);
        } else {
            // Byte Q of each lane to its low byte, zeros above (-128 makes a zero).
            constexpr char z = -128;
            d = _mm512_shuffle_epi8(
                d, _mm512_broadcast_i32x4(
                       _mm_setr_epi8(Q, z, z, z, 4 + Q, z, z, z, 8 + Q, z, z, z, 12 + Q, z, z, z)));
        }
        return _mm512_cvtepi32_ps(d);
    }
    // Pixels of loadPixels -> the three channels as floats: each channel's byte
    // of the four pixels of a quarter moved to the low byte of a lane.
    static void splitPixels(__m512i p, Reg* blue, Reg* green, Reg* red) {
        const __m512i b = _mm512_broadcast_i32x4(_mm_setr_epi8(
            0, -128, -128, -128, 3, -128, -128, -128, 6, -128, -128, -128, 9, -128, -128, -128));
        const __m512i g = _mm512_add_epi32(b, _mm512_set1_epi32(1));
        const __m512i r = _mm512_add_epi32(b, _mm512_set1_epi32(2));
        *blue = _mm512_cvtepi32_ps(_mm512_shuffle_epi8(p, b));
        *green = _mm512_cvtepi32_ps(_mm512_shuffle_epi8(p, g));
        *red = _mm512_cvtepi32_ps(_mm512_shuffle_epi8(p, r));
    }
    // Sixteen pixels' sums of three channels -> their 48 BGR bytes at the front of
    // a register. Each sum is rounded to the nearest whole number, ties to even,
    // and saturated to 0..255: the same byte as clampRound, with fewer instructions.
    using Packed = __m512i;
    static Packed packPixels(Reg blue, Reg green, Reg red) {
        constexpr int kNearest = _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC;
        const __m512i red32 = _mm512_cvt_roundps_epi32(red, kNearest);
        // Per quarter: blue 0..3, green 0..3, red 0..3, red 0..3 again.
        const __m512i bytes =
            _mm512_packus_epi16(_mm512_packs_epi32(_mm512_cvt_roundps_epi32(blue, kNearest),
                                                   _mm512_cvt_roundps_epi32(green, kNearest)),
                                _mm512_packs_epi32(red32, red32));
        // Three bytes of each pixel together at the front of its quarter, then the
        // quarters together.
        const __m512i pixels = _mm512_shuffle_epi8(
            bytes, _mm512_broadcast_i32x4(_mm_setr_epi8(0, 4, 8, 1, 5, 9, 2, 6, 10, 3, 7, 11, -128,
                                                        -128, -128, -128)));
        return _mm512_permutexvar_epi32(
            _mm512_setr_epi32(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, 3, 7, 11, 15), pixels);
    }
    static void storeBlock(std::uint8_t* out, __m512i packed) { _mm512_storeu_si512(out, packed); }
    // r[i][j] <-> r[j][i]
    static void transpose(Reg* r) {
        Reg t[16], u[16];
        for (int q = 0; q < 4; ++q) {
            Reg* a = r + 4 * q;
            t[4 * q + 0] = _mm512_unpacklo_ps(a[0], a[1]);
            t[4 * q + 1] = _mm512_unpackhi_ps(a[0], a[1]);
            t[4 * q + 2] = _mm512_unpacklo_ps(a[2], a[3]);
            t[4 * q + 3] = _mm512_unpackhi_ps(a[2], a[3]);
            // u[4q + m]: column 4l + m of rows 4q .. 4q + 3 in 128-bit quarter l
            u[4 * q + 0] = _mm512_shuffle_ps(t[4 * q + 0], t[4 * q + 2], 0x44);
            u[4 * q + 1] = _mm512_shuffle_ps(t[4 * q + 0], t[4 * q + 2], 0xEE);
            u[4 * q + 2] = _mm512_shuffle_ps(t[4 * q + 1], t[4 * q + 3], 0x44);
            u[4 * q + 3] = _mm512_shuffle_ps(t[4 * q + 1], t[4 * q + 3], 0xEE);
        }
        // Then the 4 x 4 quarters: quarter l of u[4q + m] goes to quarter q of r[4l + m].
        for (int m = 0; m < 4; ++m) {
            const Reg a = _mm512_shuffle_f32x4(u[m], u[4 + m], 0x44);
            const Reg b = _mm512_shuffle_f32x4(u[8 + m], u[12 + m], 0x44);
            const Reg c = _mm512_shuffle_f32x4(u[m], u[4 + m], 0xEE);
            const Reg d = _mm512_shuffle_f32x4(u[8 + m], u[12 + m], 0xEE);
            r[m] = _mm512_shuffle_f32x4(a, b, 0x88);
            r[4 + m] = _mm512_shuffle_f32x4(a, b, 0xDD);
            r[8 + m] = _mm512_shuffle_f32x4(c, d, 0x88);
            r[12 + m] = _mm512_shuffle_f32x4(c, d, 0xDD);
        }
    }
};

}  // namespace

#define VISTREL_SIMD_NAMESPACE avx512
#define VISTREL_SIMD_NAME "avx512"
#include "resample/simd_impl.h"

#include "resample/cpu_features.h"

namespace vistrel::simd {
const Kernels* Avx512Kernels() {
    if (!cpu::HasAvx512()) return nullptr;
    return &avx512::kKernels;
}
}  // namespace vistrel::simd
