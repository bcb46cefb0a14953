// Lanczos3 kernel values a vector at a time, included once by each instruction-set
// translation unit with VISTREL_BATCH_NAME (the function) and VISTREL_BATCH_LANES
// set. Plain GCC vector arithmetic, which the compiler maps to that instruction
// set, and an intrinsic where GCC's own code is slow; no multiply and add is ever
// fused (the project compiles with contraction off). Each value is checked to
// round as the one-at-a-time kernel's does; the rest are left to that kernel.
#include <immintrin.h>
#include <cstdint>
#include <cstring>

#include "resample/filters.h"
#include "resample/sine_parts.h"

namespace vistrel::detail {
namespace {

constexpr int N = VISTREL_BATCH_LANES;
using Doubles = double __attribute__((vector_size(8 * N)));
using Floats = float __attribute__((vector_size(4 * N)));
using Longs = std::int64_t __attribute__((vector_size(8 * N)));

// pi rounded to 64 bits (the extended constant the kernels multiply by), in three
// parts whose products with any float are exact doubles.
constexpr double kPiHigh = 0x1.921fb54p+1, kPiMiddle = 0x1.10b46p-29, kPiLow = 0x1.1a8p-53;
// Adding this rounds a double below 2^51 to a whole number, kept in the low bits.
constexpr double kRound = 0x1.8p52;

// Everything below is inlined into the batch loop, so the two independent sine
// computations of each value overlap instead of waiting on each other.
#define VISTREL_BATCH_INLINE inline __attribute__((always_inline))

VISTREL_BATCH_INLINE Doubles Abs(Doubles v) {
    return v < 0 ? -v : v;
}

// Widening and narrowing conversions. GCC widens eight floats in two halves and
// joins them; AVX-512 does it in one instruction.
#if VISTREL_BATCH_LANES == 8
VISTREL_BATCH_INLINE Doubles ToDoubles(Floats f) {
    return reinterpret_cast<Doubles>(_mm512_cvtps_pd(reinterpret_cast<__m256>(f)));
}
#else
VISTREL_BATCH_INLINE Doubles ToDoubles(Floats f) {
    return __builtin_convertvector(f, Doubles);
}
#endif
VISTREL_BATCH_INLINE Floats ToFloats(Doubles d) {
    return __builtin_convertvector(d, Floats);
}

// The float of v, marked sure only where every value within `margin` of v rounds
// to it too. Rounding is monotone, so it is enough that both ends do.
VISTREL_BATCH_INLINE Floats SureFloat(Doubles v, Doubles margin, Longs* sure) {
    const Floats low = ToFloats(v - margin), high = ToFloats(v + margin);
    *sure &= ToDoubles(low) == ToDoubles(high);
    return low;
}

// sin(p) for |p| <= 11 within 2^-44 of itself: exact reduction by three parts of
// pi as in the scalar series, then the Taylor series of sin r to r^17 (its
// remainder is below 2^-44 of sin r for |r| <= pi / 2), well inside the 2^-40
// margin the caller checks.
VISTREL_BATCH_INLINE Doubles Sine(Doubles p) {
    const Doubles a = Abs(p);
    const Doubles rounded = a * kInversePi + kRound;
    const Doubles k = rounded - kRound;
    const Doubles r = ((a - k * kPiPart1) - k * kPiPart2) - k * kPiPart3;
    const Doubles r2 = r * r;
    Doubles t = r2 * (1.0 / 355687428096000.0) - 1.0 / 1307674368000.0;
    t = t * r2 + 1.0 / 6227020800.0;
    t = t * r2 - 1.0 / 39916800.0;
    t = t * r2 + 1.0 / 362880.0;
    t = t * r2 - 1.0 / 5040.0;
    t = t * r2 + 1.0 / 120.0;
    t = t * r2 - 1.0 / 6.0;
    const Doubles sine = r + r * r2 * t;
    // sin p = sign(p) (-1)^k sin r; k's parity is the low bit of `rounded`.
    Longs kBits;
    std::memcpy(&kBits, &rounded, sizeof kBits);
    const Longs odd = (kBits & 1) != 0;
    const Longs negative = p < 0;
    return (odd ^ negative) ? -sine : sine;
}

// NormalizedSinc of u; `sure` marks the lanes whose value is certain.
VISTREL_BATCH_INLINE Doubles Sinc(Floats u, Longs* sure) {
    const Doubles ud = ToDoubles(u);
    // pi u: the sum of three exact products, rounded once to double (within
    // 2^-52); its float is the extended product's float when every value within
    // 2^-45 of it has that float.
    const Doubles s = ud * kPiHigh + (ud * kPiMiddle + ud * kPiLow);
    Longs ok = ~Longs{};
    const Doubles p = ToDoubles(SureFloat(s, Abs(s) * 0x1p-45, &ok));
    ok &= Abs(p) <= 11.0;
    const Doubles q = Sine(p) / p;
    const Doubles f = ToDoubles(SureFloat(q, Abs(q) * 0x1p-40, &ok));
    ok &= f != 0;
    const Longs zero = ud == 0;  // sinc 0 = 1
    *sure = ok | zero;
    return zero ? Doubles{} + 1.0 : f;
}

// The kernel values of the N floats at x, to out; unsure[k] set for the lanes
// inside the support whose value is not certain.
VISTREL_BATCH_INLINE void KernelValues(const float* x, float* out, Longs* unsure) {
    Floats v;
    std::memcpy(&v, x, sizeof v);
    const Floats a = v < 0 ? -v : v;
    const Doubles ad = ToDoubles(a);
    const Longs inside = ad < 3.0;  // false for a not-a-number too
    // a / 3 is exact or far from every midpoint between floats: rounding it to
    // double first changes nothing.
    const Floats third = ToFloats(ad / 3.0);
    Longs sure1, sure2;
    const Doubles s1 = Sinc(a, &sure1);
    const Doubles s2 = Sinc(third, &sure2);
    const Doubles product = inside ? s2 * s1 : Doubles{};
    const Floats w = ToFloats(product);
    std::memcpy(out, &w, sizeof w);
    *unsure = inside & ~(sure1 & sure2);
}

// Bit k set where lane k of m is.
VISTREL_BATCH_INLINE unsigned LaneBits(Longs m) {
#if VISTREL_BATCH_LANES == 8
    const __m512i v = reinterpret_cast<__m512i>(m);
    return _mm512_test_epi64_mask(v, v);
#else
    return static_cast<unsigned>(_mm256_movemask_pd(reinterpret_cast<__m256d>(m)));
#endif
}

// Fills out[i .. i + Count * N - 1], then the lanes whose value is not certain
// one at a time.
template <int Count>
VISTREL_BATCH_INLINE void Vectors(const float* x, float* out, int i) {
    unsigned bits = 0;
    for (int v = 0; v < Count; ++v) {
        Longs unsure;
        KernelValues(x + i + v * N, out + i + v * N, &unsure);
        bits |= LaneBits(unsure) << (v * N);
    }
    for (; bits; bits &= bits - 1) {
        const int k = i + __builtin_ctz(bits);
        out[k] = Lanczos3Kernel(x[k]);
    }
}

}  // namespace

void VISTREL_BATCH_NAME(const float* x, float* out, int n) {
    // Each value is one long chain of dependent steps; with 32 registers two
    // vectors side by side keep the processor busy, with 16 they only spill.
    constexpr int kAtOnce = N == 8 ? 2 : 1;
    int i = 0;
    for (; i + kAtOnce * N <= n; i += kAtOnce * N) Vectors<kAtOnce>(x, out, i);
    for (; i + N <= n; i += N) Vectors<1>(x, out, i);
    for (; i < n; ++i) out[i] = Lanczos3Kernel(x[i]);
}

}  // namespace vistrel::detail
