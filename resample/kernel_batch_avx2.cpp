// Lanczos3 kernel values four at a time with AVX2 (compiled with -mavx2 -mfma; the
// project forbids contracting a multiply and an add, and none is written here).
// Each value is checked to round as the one-at-a-time kernel's does; the rest
// are left to that kernel.
#include <immintrin.h>

#include "resample/filters.h"

namespace vistrel::detail {
namespace {

// pi rounded to 64 bits (the extended constant the kernels multiply by), in three
// parts whose products with any float are exact doubles.
constexpr double kPiHigh = 0x1.921fb54p+1, kPiMiddle = 0x1.10b46p-29, kPiLow = 0x1.1a8p-53;

__m256d Abs(__m256d v) {
    return _mm256_andnot_pd(_mm256_set1_pd(-0.0), v);
}

// Whether v lies more than `margin` inside the rounding interval of its float f
// (the two midpoints between f and its neighbours, exact in double).
__m256d RoundsSurely(__m256d v, __m128 f, __m256d margin) {
    const __m128i bits = _mm_castps_si128(f);
    const __m256d up = _mm256_cvtps_pd(_mm_castsi128_ps(_mm_add_epi32(bits, _mm_set1_epi32(1))));
    const __m256d down = _mm256_cvtps_pd(_mm_castsi128_ps(_mm_sub_epi32(bits, _mm_set1_epi32(1))));
    const __m256d fd = _mm256_cvtps_pd(f), half = _mm256_set1_pd(0.5);
    const __m256d m1 = _mm256_mul_pd(_mm256_add_pd(fd, up), half);
    const __m256d m2 = _mm256_mul_pd(_mm256_add_pd(fd, down), half);
    const __m256d lo = _mm256_min_pd(m1, m2), hi = _mm256_max_pd(m1, m2);
    return _mm256_and_pd(_mm256_cmp_pd(_mm256_sub_pd(v, margin), lo, _CMP_GT_OQ),
                         _mm256_cmp_pd(_mm256_add_pd(v, margin), hi, _CMP_LT_OQ));
}

// sin(p) for |p| <= 11, within 2^-50 of itself: as the scalar series (exact
// reduction by three parts of pi, Taylor series to r^21).
__m256d Sine(__m256d p) {
    const __m256d a = Abs(p);
    const __m256d k = _mm256_round_pd(_mm256_mul_pd(a, _mm256_set1_pd(0.318309886183790671538)),
                                      _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    __m256d r = _mm256_sub_pd(a, _mm256_mul_pd(k, _mm256_set1_pd(0x1.921fb544p+1)));
    r = _mm256_sub_pd(r, _mm256_mul_pd(k, _mm256_set1_pd(0x1.0b4611a6p-33)));
    r = _mm256_sub_pd(r, _mm256_mul_pd(k, _mm256_set1_pd(0x1.3198a2e037073p-68)));
    const __m256d r2 = _mm256_mul_pd(r, r);
    const double c[] = {-1.0 / 121645100408832000.0,
                        1.0 / 355687428096000.0,
                        -1.0 / 1307674368000.0,
                        1.0 / 6227020800.0,
                        -1.0 / 39916800.0,
                        1.0 / 362880.0,
                        -1.0 / 5040.0,
                        1.0 / 120.0,
                        -1.0 / 6.0};
    __m256d t = _mm256_set1_pd(1.0 / 51090942171709440000.0);
    for (double coefficient : c)
        t = _mm256_add_pd(_mm256_mul_pd(t, r2), _mm256_set1_pd(coefficient));
    const __m256d sine = _mm256_add_pd(r, _mm256_mul_pd(_mm256_mul_pd(r, r2), t));
    // sin p = sign(p) (-1)^k sin r
    const __m256d halfK = _mm256_mul_pd(k, _mm256_set1_pd(0.5));
    const __m256d odd = _mm256_cmp_pd(
        _mm256_round_pd(halfK, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC), halfK, _CMP_NEQ_OQ);
    const __m256d sign = _mm256_xor_pd(_mm256_and_pd(odd, _mm256_set1_pd(-0.0)),
                                       _mm256_and_pd(p, _mm256_set1_pd(-0.0)));
    return _mm256_xor_pd(sine, sign);
}

// NormalizedSinc of four floats u; *sure marks the lanes whose value is certain.
__m256d Sinc(__m128 u, __m256d* sure) {
    const __m256d ud = _mm256_cvtps_pd(u);
    // pi u: exact as the sum of three exact products, rounded once to double
    // (within 2^-52); its float is the extended product's float when it lies
    // more than 2^-45 inside that float's rounding interval.
    const __m256d s = _mm256_add_pd(_mm256_mul_pd(ud, _mm256_set1_pd(kPiHigh)),
                                    _mm256_add_pd(_mm256_mul_pd(ud, _mm256_set1_pd(kPiMiddle)),
                                                  _mm256_mul_pd(ud, _mm256_set1_pd(kPiLow))));
    const __m128 pf = _mm256_cvtpd_ps(s);
    __m256d ok = RoundsSurely(s, pf, _mm256_mul_pd(Abs(s), _mm256_set1_pd(0x1p-45)));
    const __m256d p = _mm256_cvtps_pd(pf);
    ok = _mm256_and_pd(ok, _mm256_cmp_pd(Abs(p), _mm256_set1_pd(11.0), _CMP_LE_OQ));
    const __m256d q = _mm256_div_pd(Sine(p), p);
    const __m128 f = _mm256_cvtpd_ps(q);
    ok = _mm256_and_pd(ok, RoundsSurely(q, f, _mm256_mul_pd(Abs(q), _mm256_set1_pd(0x1p-40))));
    ok = _mm256_and_pd(ok, _mm256_cmp_pd(_mm256_cvtps_pd(f), _mm256_setzero_pd(), _CMP_NEQ_OQ));
    // sinc 0 = 1
    const __m256d zero = _mm256_cmp_pd(ud, _mm256_setzero_pd(), _CMP_EQ_OQ);
    *sure = _mm256_or_pd(ok, zero);
    return _mm256_blendv_pd(_mm256_cvtps_pd(f), _mm256_set1_pd(1.0), zero);
}

}  // namespace

void Lanczos3KernelsAvx2(const float* x, float* out, int n) {
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128 a = _mm_andnot_ps(_mm_set1_ps(-0.0f), _mm_loadu_ps(x + i));
        const __m128 inside = _mm_cmplt_ps(a, _mm_set1_ps(3.0f));
        // a / 3 is exact or far from every midpoint between floats: rounding it to
        // double first changes nothing.
        const __m128 third =
            _mm256_cvtpd_ps(_mm256_div_pd(_mm256_cvtps_pd(a), _mm256_set1_pd(3.0)));
        __m256d sure1, sure2;
        const __m256d s1 = Sinc(a, &sure1);
        const __m256d s2 = Sinc(third, &sure2);
        const __m128 w = _mm_and_ps(_mm256_cvtpd_ps(_mm256_mul_pd(s2, s1)), inside);
        _mm_storeu_ps(out + i, w);
        // Lanes inside the support whose value is not certain: one at a time.
        const int unsure =
            _mm_movemask_ps(inside) & ~_mm256_movemask_pd(_mm256_and_pd(sure1, sure2));
        if (unsure)
            for (int k = 0; k < 4; ++k)
                if (unsure & 1 << k) out[i + k] = Lanczos3Kernel(x[i + k]);
    }
    for (; i < n; ++i) out[i] = Lanczos3Kernel(x[i]);
}

}  // namespace vistrel::detail
