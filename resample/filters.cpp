#include "resample/filters.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "resample/extended_precision.h"

namespace vistrel {
namespace {

using ext = long double;

// Nearest extended-precision values; divisions of exact integers round correctly.
const ext kTwoThirds = 2.0L / 3.0L;
const ext kOneSixth = 1.0L / 6.0L;
const ext kSixteenThirds = 16.0L / 3.0L;
const ext kSevenThirds = 7.0L / 3.0L;
const ext kThirtyTwoThirds = 32.0L / 3.0L;
const ext kPi = 3.141592653589793238462643383279502884L;

inline float single(ext v) {
    return static_cast<float>(v);
}

}  // namespace

float BoxKernel(float x) {
    // The only kernel that tests x itself: (-0.5, 0.5] holds one point of any unit grid.
    if (x <= -0.5f) return 0.0f;
    if (x > 0.5f) return 0.0f;
    return 1.0f;
}

float TriangleKernel(float x) {
    const ext a = std::fabs(ext{x});
    if (a < 1) return single(1 - a);
    return 0.0f;
}

float HermiteKernel(float x) {
    const ext a = std::fabs(ext{x});
    if (a < 1) return single(((a * a) * (2 * a - 3)) + 1);
    return 0.0f;
}

float BellKernel(float x) {
    const ext a = std::fabs(ext{x});
    if (a < 0.5L) return single(0.75L - a * a);
    if (a < 1.5L) {
        const ext t = single(a - 1.5L);
        return single((t * t) * 0.5L);
    }
    return 0.0f;
}

float BSplineKernel(float x) {
    const ext a = std::fabs(ext{x});
    if (a < 1) {
        const ext q = single(a * a);
        return single(((0.5L * q) * a - q) + kTwoThirds);
    }
    if (a < 2) {
        const ext t = single(2 - a);
        return single(((t * t) * kOneSixth) * t);
    }
    return 0.0f;
}

namespace {

// sin(p) for |p| <= 11 in the extended type, to a few units in its last place, the
// same on every platform. The C runtime's extended sine is not: glibc computes it
// in software, MinGW-w64 uses the x87 fsin instruction, whose reduction by a
// 66-bit pi loses about 2^-40 of the result near multiples of pi (where the
// kernels' zeros are), and by how much depends on the processor.
// p - k pi by three parts of pi: k * P1 and k * P2 are exact (P1 and P2 have 34
// and 32 bits, k <= 4) and p - k P1 is exact, so r keeps its relative accuracy
// even next to a multiple of pi. Then the odd Taylor series of sin r to r^25 for
// |r| <= pi / 2 (its remainder is below 2^-75 of sin r).
ext ExtendedSineNear(ext p) {
    const ext P1 = 0x3.243F6A88p0L, P2 = 0x85A308D3p-64L;
    const ext P3 = 0x1.3198A2E03707344A4093822299F31D0p-68L;
    const ext a = std::fabs(p);
    const int k = static_cast<int>(a / kPi + 0.5L);
    const ext r = ((a - k * P1) - k * P2) - k * P3;
    const ext r2 = r * r;
    // 1 / n! for odd n from 25 down to 3; each n! is exact in the extended type.
    ext t = 1.0L / 15511210043330985984000000.0L;
    t = t * r2 - 1.0L / 25852016738884976640000.0L;
    t = t * r2 + 1.0L / 51090942171709440000.0L;
    t = t * r2 - 1.0L / 121645100408832000.0L;
    t = t * r2 + 1.0L / 355687428096000.0L;
    t = t * r2 - 1.0L / 1307674368000.0L;
    t = t * r2 + 1.0L / 6227020800.0L;
    t = t * r2 - 1.0L / 39916800.0L;
    t = t * r2 + 1.0L / 362880.0L;
    t = t * r2 - 1.0L / 5040.0L;
    t = t * r2 + 1.0L / 120.0L;
    t = t * r2 - 1.0L / 6.0L;
    const ext sine = r + r * r2 * t;
    return (k % 2 == 0) == (p >= 0) ? sine : -sine;
}

}  // namespace

float NormalizedSincExtended(float x) {
    if (x == 0.0f) return 1.0f;
    const ext p = single(kPi * ext{x});
    // Beyond 11 (|x| > 3.5) no kernel asks; the runtime's sine serves there.
    const ext sine = std::fabs(p) <= 11 ? ExtendedSineNear(p) : std::sin(p);
    return single(sine / p);
}

namespace {

// sin(p) for |p| <= 3.5 pi, within 2^-50 of itself (relative): p - k pi by three
// parts of pi (k * P1 and k * P2 are exact and p - k P1 is exact, so r keeps its
// relative accuracy even near a multiple of pi), then the odd Taylor series of
// sin r to r^21 for |r| <= pi / 2 (its remainder is below 2^-59 of sin r).
inline double SineNear(double p) {
    constexpr double P1 = 0x1.921fb544p+1, P2 = 0x1.0b4611a6p-33, P3 = 0x1.3198a2e037073p-68;
    constexpr double kInversePi = 0.318309886183790671538;
    const double a = std::fabs(p);
    const int k = static_cast<int>(a * kInversePi + 0.5);
    const double r = ((a - k * P1) - k * P2) - k * P3;
    const double r2 = r * r;
    double t = 1.0 / 51090942171709440000.0;  // 1 / 21!
    t = t * r2 - 1.0 / 121645100408832000.0;
    t = t * r2 + 1.0 / 355687428096000.0;
    t = t * r2 - 1.0 / 1307674368000.0;
    t = t * r2 + 1.0 / 6227020800.0;
    t = t * r2 - 1.0 / 39916800.0;
    t = t * r2 + 1.0 / 362880.0;
    t = t * r2 - 1.0 / 5040.0;
    t = t * r2 + 1.0 / 120.0;
    t = t * r2 - 1.0 / 6.0;
    const double sine = r + r * r2 * t;
    return (k % 2 == 0) == (p >= 0) ? sine : -sine;
}

// NormalizedSinc(x) for pi x already rounded to single (p, exact in a double).
// The extended quotient sin(p) / p is within 2^-61 (relative) of the true one:
// the extended sine is good to a few units in its last place, the division rounds
// once. The double quotient here is within 2^-48 of the true one. So when the
// double one lies more than 2^-40 of itself away from the rounding boundaries
// around its float, the extended one lies between them too, and both round to
// that float. Only then is the double one used; near a boundary (or out of the
// range of SineNear) the extended one is computed.
inline float SincOfRounded(float x, double p) {
    if (!(std::fabs(p) <= 11.0)) return NormalizedSincExtended(x);  // 11 < 3.5 pi
    const double q = SineNear(p) / p;
    const float f = static_cast<float>(q);
    if (f == 0.0f) return NormalizedSincExtended(x);
    // The exact midpoints between f and its two neighbours.
    const auto bits = std::bit_cast<std::uint32_t>(f);
    const double m1 = (double{f} + std::bit_cast<float>(bits + 1)) / 2;
    const double m2 = (double{f} + std::bit_cast<float>(bits - 1)) / 2;
    const double margin = std::fabs(q) * 0x1p-40;
    if (q - margin > std::min(m1, m2) && q + margin < std::max(m1, m2)) return f;
    return NormalizedSincExtended(x);
}

}  // namespace

float NormalizedSinc(float x) {
    if (x == 0.0f) return 1.0f;
    return SincOfRounded(x, single(kPi * ext{x}));
}

float Lanczos3Kernel(float x) {
    const float a = std::fabs(x);
    if (a < 3) {
        // a / 3 is exact or lies at least 2^-27 (relative) away from every midpoint
        // between floats, so rounding it to double and then to single gives what
        // rounding it to extended and then to single gives. The product of two
        // floats is exact in a double as in an extended.
        const float third = static_cast<float>(double{a} / 3);
        const float s1 = a == 0.0f ? 1.0f : SincOfRounded(a, single(kPi * ext{a}));
        const float s2 = third == 0.0f ? 1.0f : SincOfRounded(third, single(kPi * ext{third}));
        return static_cast<float>(double{s2} * double{s1});
    }
    return 0.0f;
}

void Lanczos3Kernels(const float* x, float* out, int n) {
    using Batch = void (*)(const float*, float*, int);
    static const Batch batch = []() -> Batch {
        __builtin_cpu_init();
        if (__builtin_cpu_supports("avx512f")) return detail::Lanczos3KernelsAvx512;
        if (__builtin_cpu_supports("avx2")) return detail::Lanczos3KernelsAvx2;
        return nullptr;
    }();
    if (!batch) {
        for (int i = 0; i < n; ++i) out[i] = Lanczos3Kernel(x[i]);
        return;
    }
    // Only the arguments inside the support go to the vectors; the kernel is 0
    // outside it (and for not-a-number). Without branches: which lie inside
    // follows no pattern the processor could predict.
    std::vector<float> inside(n);
    std::vector<int> at(n);
    int m = 0;
    for (int i = 0; i < n; ++i) {
        inside[m] = x[i];
        at[m] = i;
        out[i] = 0.0f;
        m += std::fabs(x[i]) < 3.0f;
    }
    std::vector<float> values(m);
    batch(inside.data(), values.data(), m);
    for (int k = 0; k < m; ++k) out[at[k]] = values[k];
}

float MitchellKernel(float x) {
    const ext a = std::fabs(ext{x});
    const ext q = single(a * a);
    if (a < 1) {
        const ext p = single(((a * q) * 7 + (-12) * q) + kSixteenThirds);
        return single(p / 6);
    }
    if (a < 2) {
        const ext p = single((((a * q) * (-kSevenThirds) + 12 * q) + (-20) * a) + kThirtyTwoThirds);
        return single(p / 6);
    }
    return 0.0f;
}

const std::array<FilterEntry, kFilterCount> FilterTable = {{
    {"Box", BoxKernel, 0.5f},
    {"Triangle", TriangleKernel, 1.0f},
    {"Hermite", HermiteKernel, 1.0f},
    {"Bell", BellKernel, 1.5f},
    {"B-Spline", BSplineKernel, 2.0f},
    {"Lanczos3", Lanczos3Kernel, 3.0f},
    {"Mitchell", MitchellKernel, 2.0f},
}};

}  // namespace vistrel
