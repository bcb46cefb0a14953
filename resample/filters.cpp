#include "resample/filters.h"

#include <cmath>
#include <limits>

namespace vistrel {
namespace {

using ext = long double;
static_assert(sizeof(ext) > sizeof(double), "needs an extended-precision long double (x86-64)");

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

float NormalizedSincExtended(float x) {
    if (x == 0.0f) return 1.0f;
    const ext p = single(kPi * ext{x});
    return single(std::sin(p) / p);
}

float NormalizedSinc(float x) {
    if (x == 0.0f) return 1.0f;
    // The extended quotient sin(p) / p is within 2^-61 (relative) of the true one:
    // the extended sine is good to a few units in its last place, the division
    // rounds once. The double quotient below is within 2^-50 of the true one. So
    // when the double one lies more than 2^-40 of itself away from the rounding
    // boundaries around its float, the extended one lies between them too, and
    // both round to that float. Only then is the double one used; near a boundary
    // the extended one is computed. The double sine costs a fraction of the other.
    const auto p = static_cast<double>(single(kPi * ext{x}));  // exact
    const double q = std::sin(p) / p;
    const float f = static_cast<float>(q);
    constexpr float kInf = std::numeric_limits<float>::infinity();
    const double below = (double{f} + std::nextafter(f, -kInf)) / 2;  // exact midpoints
    const double above = (double{f} + std::nextafter(f, kInf)) / 2;
    const double margin = std::fabs(q) * 0x1p-40;
    if (q - margin > below && q + margin < above) return f;
    return NormalizedSincExtended(x);
}

float Lanczos3Kernel(float x) {
    const ext a = std::fabs(ext{x});
    if (a < 3) {
        const ext s1 = NormalizedSinc(static_cast<float>(a));
        const ext s2 = NormalizedSinc(single(a / 3));
        return single(s2 * s1);
    }
    return 0.0f;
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
