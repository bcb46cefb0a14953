#include "resample/filters.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <vector>

#include "core/extended.h"
#include "resample/cpu_features.h"
#include "resample/sine_parts.h"

namespace vistrel {
namespace {

// Nearest extended values; divisions of exact integers round correctly.
constexpr Extended kTwoThirds = Extended(2) / 3;
constexpr Extended kOneSixth = Extended(1) / 6;
constexpr Extended kSixteenThirds = Extended(16) / 3;
constexpr Extended kSevenThirds = Extended(7) / 3;
constexpr Extended kThirtyTwoThirds = Extended(32) / 3;
constexpr Extended kPi = ExtendedFromParts(detail::kPiSignificand, detail::kPiExponent);

}  // namespace

float BoxKernel(float x) {
    // The only kernel that tests x itself: (-0.5, 0.5] holds one point of any unit grid.
    if (x <= -0.5f) return 0.0f;
    if (x > 0.5f) return 0.0f;
    return 1.0f;
}

float TriangleKernel(float x) {
    const Extended a = Abs(Extended{x});
    if (a < 1) return ToSingle(1 - a);
    return 0.0f;
}

float HermiteKernel(float x) {
    const Extended a = Abs(Extended{x});
    if (a < 1) return ToSingle(((a * a) * (2 * a - 3)) + 1);
    return 0.0f;
}

float BellKernel(float x) {
    const Extended a = Abs(Extended{x});
    if (a < 0.5) return ToSingle(0.75 - a * a);
    if (a < 1.5) {
        const Extended t = ToSingle(a - 1.5);
        return ToSingle((t * t) * 0.5);
    }
    return 0.0f;
}

float BSplineKernel(float x) {
    const Extended a = Abs(Extended{x});
    if (a < 1) {
        const Extended q = ToSingle(a * a);
        return ToSingle(((0.5 * q) * a - q) + kTwoThirds);
    }
    if (a < 2) {
        const Extended t = ToSingle(2 - a);
        return ToSingle(((t * t) * kOneSixth) * t);
    }
    return 0.0f;
}

namespace {

// 1 / n!, n! made by exact products (every factorial to 25! is exact in the
// extended type) and divided once.
constexpr Extended InverseFactorial(int n) {
    Extended f = 1;
    for (int i = 2; i <= n; ++i) f *= i;
    return 1 / f;
}

// 1 / n! for odd n from 25 down to 3, the terms of the sine's series.
constexpr std::array<Extended, 12> kSineTerms = {
    InverseFactorial(25), InverseFactorial(23), InverseFactorial(21), InverseFactorial(19),
    InverseFactorial(17), InverseFactorial(15), InverseFactorial(13), InverseFactorial(11),
    InverseFactorial(9),  InverseFactorial(7),  InverseFactorial(5),  InverseFactorial(3)};

// sin(p) for |p| <= 11 in the extended type, to a few units in its last place, the
// same on every platform. The C runtime's extended sine is not: glibc computes it
// in software, MinGW-w64 uses the x87 fsin instruction, whose reduction by a
// 66-bit pi loses about 2^-40 of the result near multiples of pi (where the
// kernels' zeros are), and by how much depends on the processor.
// p - k pi by the three parts of pi (k <= 4), then the odd Taylor series of sin r
// to r^25 for |r| <= pi / 2 (its remainder is below 2^-75 of sin r).
Extended ExtendedSineNear(Extended p) {
    const Extended p1 = detail::kPiPart1, p2 = detail::kPiPart2;
    constexpr Extended p3 =
        ExtendedFromParts(detail::kPiPart3Significand, detail::kPiPart3Exponent);
    const Extended a = Abs(p);
    const int k = static_cast<int>(static_cast<std::int64_t>(a / kPi + 0.5));
    const Extended r = ((a - k * p1) - k * p2) - k * p3;
    const Extended r2 = r * r;
    Extended t = kSineTerms[0];
    for (std::size_t n = 1; n < kSineTerms.size(); ++n)
        t = n % 2 ? t * r2 - kSineTerms[n] : t * r2 + kSineTerms[n];
    const Extended sine = r + r * r2 * t;
    return (k % 2 == 0) == (p >= 0) ? sine : -sine;
}

// Beyond 11 (|x| > 3.5) no kernel asks; the runtime's sine serves there: the
// extended one where long double is the x87 type, else the double one (so there,
// unlike within the kernels' reach, platforms may differ in the last bit).
template <std::same_as<long double> T>
T SineBeyondTheKernels(T p) {
    return std::sin(p);
}
template <std::same_as<SoftExtended> T>
T SineBeyondTheKernels(T p) {
    return std::sin(static_cast<double>(p));
}

}  // namespace

float NormalizedSincExtended(float x) {
    if (x == 0.0f) return 1.0f;
    const Extended p = ToSingle(kPi * Extended{x});
    const Extended sine = Abs(p) <= 11 ? ExtendedSineNear(p) : SineBeyondTheKernels(p);
    return ToSingle(sine / p);
}

namespace {

// sin(p) for |p| <= 3.5 pi, within 2^-50 of itself (relative): p - k pi by the
// three parts of pi as in the extended sine, then the odd Taylor series of sin r
// to r^21 for |r| <= pi / 2 (its remainder is below 2^-59 of sin r).
inline double SineNear(double p) {
    const double a = std::fabs(p);
    const int k = static_cast<int>(a * detail::kInversePi + 0.5);
    const double r = ((a - k * detail::kPiPart1) - k * detail::kPiPart2) - k * detail::kPiPart3;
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
    return SincOfRounded(x, ToSingle(kPi * Extended{x}));
}

float Lanczos3Kernel(float x) {
    const float a = std::fabs(x);
    if (a < 3) {
        // a / 3 is exact or lies at least 2^-27 (relative) away from every midpoint
        // between floats, so rounding it to double and then to single gives what
        // rounding it to extended and then to single gives. The product of two
        // floats is exact in a double as in an extended.
        const float third = static_cast<float>(double{a} / 3);
        const float s1 = a == 0.0f ? 1.0f : SincOfRounded(a, ToSingle(kPi * Extended{a}));
        const float s2 =
            third == 0.0f ? 1.0f : SincOfRounded(third, ToSingle(kPi * Extended{third}));
        return static_cast<float>(double{s2} * double{s1});
    }
    return 0.0f;
}

void Lanczos3Kernels(const float* x, float* out, int n) {
    using Batch = void (*)(const float*, float*, int);
    static const Batch batch = []() -> Batch {
#ifdef VISTREL_BATCH_KERNELS
        if (cpu::HasAvx512()) return detail::Lanczos3KernelsAvx512;
        if (cpu::HasAvx2Fma()) return detail::Lanczos3KernelsAvx2;
#endif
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
    const Extended a = Abs(Extended{x});
    const Extended q = ToSingle(a * a);
    if (a < 1) {
        const Extended p = ToSingle(((a * q) * 7 + (-12) * q) + kSixteenThirds);
        return ToSingle(p / 6);
    }
    if (a < 2) {
        const Extended p =
            ToSingle((((a * q) * (-kSevenThirds) + 12 * q) + (-20) * a) + kThirtyTwoThirds);
        return ToSingle(p / 6);
    }
    return 0.0f;
}

const std::array<FilterEntry, kFilterCount> kFilterTable = {{
    {"Box", BoxKernel, 0.5f},
    {"Triangle", TriangleKernel, 1.0f},
    {"Hermite", HermiteKernel, 1.0f},
    {"Bell", BellKernel, 1.5f},
    {"B-Spline", BSplineKernel, 2.0f},
    {"Lanczos3", Lanczos3Kernel, 3.0f},
    {"Mitchell", MitchellKernel, 2.0f},
}};

}  // namespace vistrel
