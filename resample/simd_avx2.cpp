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
    // Bytes a whole-block access reaches from its start: loadPixels reads
    // kPixelReach, loadRowBytes kBytesReach, storeBlock writes kStoreReach (of which
    // the 24 bytes of eight pixels are the first). Near a row's end the callers go
    // through a buffer instead. (No masked loads or stores: some processors run
    // them far slower than whole ones.)
    static constexpr int kPixelReach = 28;
    static constexpr int kBytesReach = 24;
    static constexpr int kStoreReach = 28;
    // Eight BGR pixels: four (12 bytes) in each 128-bit half, from p and p + 12.
    static __m256i loadPixels(const std::uint8_t* p) {
        return _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(p + 12),
                                   reinterpret_cast<const __m128i*>(p));
    }
    // The 24 bytes of eight pixels from each of eight rows, transposed as they lie:
    // lane r of p[j] is bytes 4j .. 4j + 3 of rows[r] + at. Rows r and r + 4 share
    // a register, one to each 128-bit half, so the transposition stays within the
    // halves: lane-crossing permutes are slow on processors with 128-bit units.
    static void loadRowBytes(const std::uint8_t* const* rows, std::ptrdiff_t at, Reg* p) {
        auto half = [](const std::uint8_t* q) {
            return _mm_loadu_ps(reinterpret_cast<const float*>(q));
        };
        auto quarter = [](const std::uint8_t* q) {
            return _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(q)));
        };
        for (int r = 0; r < 4; ++r)
            p[r] = _mm256_set_m128(half(rows[r + 4] + at), half(rows[r] + at));
        transposeInHalves(p);
        // Bytes 16 .. 23: two words a row.
        Reg q[4];
        for (int r = 0; r < 4; ++r)
            q[r] = _mm256_set_m128(quarter(rows[r + 4] + at + 16), quarter(rows[r] + at + 16));
        const Reg low = _mm256_unpacklo_ps(q[0], q[1]), high = _mm256_unpacklo_ps(q[2], q[3]);
        p[4] = _mm256_shuffle_ps(low, high, 0x44);
        p[5] = _mm256_shuffle_ps(low, high, 0xEE);
    }
    // Lane c of v[r] = block[L * c + r]: a block of columns turned to rows, again
    // columns c and c + 4 to the two halves of one register.
    static void rowsOfColumns(const float* block, Reg* v) {
        for (int c = 0; c < 4; ++c) {
            v[c] = _mm256_loadu2_m128(block + 8 * (c + 4), block + 8 * c);
            v[c + 4] = _mm256_loadu2_m128(block + 8 * (c + 4) + 4, block + 8 * c + 4);
        }
        transposeInHalves(v);
        transposeInHalves(v + 4);
    }
    // Byte Q of each lane, as a float. The middle bytes are moved down by one
    // byte shuffle rather than a shift and a mask.
    template <int Q>
    static Reg byteAsFloat(Reg v) {
        __m256i d = _mm256_castps_si256(v);
        if constexpr (Q == 0) {
            d = _mm256_and_si256(d, _mm256_set1_epi32(0xFF));
        } else if constexpr (Q == 3) {
            d = _mm256_srli_epi32(d, 24);
        } else {
            // Byte Q of each lane to its low byte, zeros above (-128 makes a zero).
            constexpr char z = -128;
            d = _mm256_shuffle_epi8(
                d, _mm256_setr_epi8(Q, z, z, z, 4 + Q, z, z, z, 8 + Q, z, z, z, 12 + Q, z, z, z, Q,
                                    z, z, z, 4 + Q, z, z, z, 8 + Q, z, z, z, 12 + Q, z, z, z));
        }
        return _mm256_cvtepi32_ps(d);
    }
    // Pixels of loadPixels -> the three channels as floats: each channel's byte
    // of the four pixels of a half moved to the low byte of a lane. (Green's and
    // red's masks are blue's plus 1 and 2 in the low byte of each lane; the
    // entries of -128, which make zeros, stay negative.)
    static void splitPixels(__m256i p, Reg* blue, Reg* green, Reg* red) {
        const __m256i b = _mm256_setr_epi8(0, -128, -128, -128, 3, -128, -128, -128, 6, -128, -128,
                                           -128, 9, -128, -128, -128, 0, -128, -128, -128, 3, -128,
                                           -128, -128, 6, -128, -128, -128, 9, -128, -128, -128);
        const __m256i g = _mm256_add_epi32(b, _mm256_set1_epi32(1));
        const __m256i r = _mm256_add_epi32(b, _mm256_set1_epi32(2));
        *blue = _mm256_cvtepi32_ps(_mm256_shuffle_epi8(p, b));
        *green = _mm256_cvtepi32_ps(_mm256_shuffle_epi8(p, g));
        *red = _mm256_cvtepi32_ps(_mm256_shuffle_epi8(p, r));
    }
    // Eight pixels' sums of three channels -> their BGR bytes, four pixels (12
    // bytes) at the front of each 128-bit half. Each sum is rounded to the nearest
    // whole number, ties to even (the rounding every sum here is made in), and
    // saturated to 0..255: the same byte as clampRound, with fewer instructions.
    using Packed = __m256i;
    static Packed packPixels(Reg blue, Reg green, Reg red) {
        const __m256i red32 = _mm256_cvtps_epi32(red);
        // Per half: blue 0..3, green 0..3, red 0..3, red 0..3 again.
        const __m256i bytes = _mm256_packus_epi16(
            _mm256_packs_epi32(_mm256_cvtps_epi32(blue), _mm256_cvtps_epi32(green)),
            _mm256_packs_epi32(red32, red32));
        return _mm256_shuffle_epi8(
            bytes, _mm256_setr_epi8(0, 4, 8, 1, 5, 9, 2, 6, 10, 3, 7, 11, -128, -128, -128, -128, 0,
                                    4, 8, 1, 5, 9, 2, 6, 10, 3, 7, 11, -128, -128, -128, -128));
    }
    // The halves of packPixels 12 bytes apart (the second overwrites the first's
    // four spare bytes): no lane-crossing shuffle.
    static void storeBlock(std::uint8_t* out, __m256i packed) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(packed));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 12), _mm256_extracti128_si256(packed, 1));
    }
    // Within each 128-bit half, lane m of a[k] <-> lane k of a[m] (k, m < 4).
    static void transposeInHalves(Reg* a) {
        const Reg t0 = _mm256_unpacklo_ps(a[0], a[1]), t1 = _mm256_unpackhi_ps(a[0], a[1]);
        const Reg t2 = _mm256_unpacklo_ps(a[2], a[3]), t3 = _mm256_unpackhi_ps(a[2], a[3]);
        a[0] = _mm256_shuffle_ps(t0, t2, 0x44);
        a[1] = _mm256_shuffle_ps(t0, t2, 0xEE);
        a[2] = _mm256_shuffle_ps(t1, t3, 0x44);
        a[3] = _mm256_shuffle_ps(t1, t3, 0xEE);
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
