#include "resample/filters.h"

#include <cmath>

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

float NormalizedSinc(float x) {
    if (x == 0.0f) return 1.0f;
    const ext p = single(kPi * ext{x});
    return single(std::sin(p) / p);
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
