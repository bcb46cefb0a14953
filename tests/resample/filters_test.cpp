#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "core/extended.h"
#include "resample/cpu_features.h"
#include "resample/filters.h"

namespace vistrel {
namespace {

std::string Seven(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.7g", v);
    return text;
}

TEST(FilterTable, RowsInOrder) {
    const struct {
        const char* name;
        FilterKernel kernel;
        float support;
    } expected[] = {
        {"Box", BoxKernel, 0.5f},           {"Triangle", TriangleKernel, 1.0f},
        {"Hermite", HermiteKernel, 1.0f},   {"Bell", BellKernel, 1.5f},
        {"B-Spline", BSplineKernel, 2.0f},  {"Lanczos3", Lanczos3Kernel, 3.0f},
        {"Mitchell", MitchellKernel, 2.0f},
    };
    for (int row = 0; row < kFilterCount; ++row) {
        EXPECT_STREQ(kFilterTable[row].name, expected[row].name);
        EXPECT_EQ(kFilterTable[row].kernel, expected[row].kernel);
        EXPECT_EQ(kFilterTable[row].support, expected[row].support);
    }
    EXPECT_EQ(&FilterFor(Filter::Lanczos3), &kFilterTable[5]);
    EXPECT_EQ(&FilterFor(Filter::Mitchell), &kFilterTable[kFilterCount - 1]);
}

// The value table, shown to seven significant digits.
TEST(FilterKernels, ValueTable) {
    const float xs[] = {0, 0.25f, 0.5f, 0.75f, 1, 1.25f, 1.5f, 2, 2.5f};
    const struct {
        FilterKernel kernel;
        const char* values[9];
    } rows[] = {
        {BoxKernel, {"1", "1", "1", "0", "0", "0", "0", "0", "0"}},
        {TriangleKernel, {"1", "0.75", "0.5", "0.25", "0", "0", "0", "0", "0"}},
        {HermiteKernel, {"1", "0.84375", "0.5", "0.15625", "0", "0", "0", "0", "0"}},
        {BellKernel, {"0.75", "0.6875", "0.5", "0.28125", "0.125", "0.03125", "0", "0", "0"}},
        {BSplineKernel,
         {"0.6666667", "0.6119792", "0.4791667", "0.3151042", "0.1666667", "0.0703125",
          "0.02083333", "0", "0"}},
        {Lanczos3Kernel,
         {"1", "0.890067", "0.6079271", "0.2701898", "-2.301319e-08", "-0.132871", "-0.1350949",
          "1.150659e-08", "0.02431709"}},
        {MitchellKernel,
         {"0.8888889", "0.7821181", "0.5347222", "0.2560764", "0.05555556", "-0.0234375",
          "-0.03472222", "0", "0"}},
    };
    for (const auto& row : rows)
        for (int n = 0; n < 9; ++n) {
            EXPECT_EQ(Seven(row.kernel(xs[n])), row.values[n]) << "x = " << xs[n];
            // Symmetric for every kernel but the Box, whose edge is half-open.
            if (row.kernel != BoxKernel) {
                EXPECT_EQ(Seven(row.kernel(-xs[n])), row.values[n]) << "x = " << -xs[n];
            }
        }
}

TEST(FilterKernels, SupportEdgesAndBeyond) {
    EXPECT_EQ(BoxKernel(0.5f), 1.0f);
    EXPECT_EQ(BoxKernel(-0.5f), 0.0f);
    EXPECT_EQ(BoxKernel(std::nextafter(-0.5f, 0.0f)), 1.0f);
    EXPECT_EQ(BoxKernel(std::nextafter(0.5f, 1.0f)), 0.0f);
    for (const FilterEntry& row : kFilterTable) {
        if (row.kernel != BoxKernel) {
            EXPECT_EQ(row.kernel(row.support), 0.0f) << row.name;
            EXPECT_EQ(row.kernel(-row.support), 0.0f) << row.name;
            // Just inside the support the kernel is still defined and finite.
            EXPECT_TRUE(std::isfinite(row.kernel(std::nextafter(row.support, 0.0f))));
        }
        for (float x : {row.support + 0.001f, row.support * 2, 1e6f, -1e6f})
            EXPECT_EQ(row.kernel(x), 0.0f) << row.name << " at " << x;
    }
}

TEST(FilterKernels, LanczosNeverZeroAtWholeDistances) {
    EXPECT_NE(Lanczos3Kernel(1.0f), 0.0f);
    EXPECT_NE(Lanczos3Kernel(2.0f), 0.0f);
    EXPECT_NE(Lanczos3Kernel(-2.0f), 0.0f);
    EXPECT_EQ(Lanczos3Kernel(3.0f), 0.0f);
}

TEST(FilterKernels, BranchJoinsAgree) {
    // Values at the joins come from the outer branch and match the inner one's limit.
    EXPECT_EQ(BellKernel(0.5f), 0.5f);
    EXPECT_EQ(Seven(BSplineKernel(1.0f)), "0.1666667");
    EXPECT_EQ(Seven(MitchellKernel(1.0f)), "0.05555556");
    EXPECT_NEAR(BSplineKernel(std::nextafter(1.0f, 0.0f)), BSplineKernel(1.0f), 1e-6f);
    EXPECT_NEAR(MitchellKernel(std::nextafter(1.0f, 0.0f)), MitchellKernel(1.0f), 1e-6f);
}

// The floats the kernels reach (a sweep over both signs), the grids of the
// distances whole and simple scale factors produce, and every float next to 1, 2
// and 3, where pi x lies next to a multiple of pi and the sine is small.
std::vector<float> SincArguments() {
    std::vector<float> xs;
    const std::uint32_t from = std::bit_cast<std::uint32_t>(1e-30f);
    const std::uint32_t to = std::bit_cast<std::uint32_t>(3.0f);
    for (std::uint32_t b = from; b <= to; b += 4099) {
        xs.push_back(std::bit_cast<float>(b));
        xs.push_back(-std::bit_cast<float>(b));
    }
    for (int k = 0; k <= 3 * 1536; ++k) {
        xs.push_back(static_cast<float>(k) / 1536.0f);  // halves, thirds, quarters, ... of a pixel
        xs.push_back(static_cast<float>(k) / 1000.0f);
    }
    for (float whole : {1.0f, 2.0f, 3.0f})
        for (int d = -20000; d <= 20000; ++d)
            xs.push_back(std::bit_cast<float>(std::bit_cast<std::uint32_t>(whole) + d));
    return xs;
}

// Compares two sincs bit for bit over SincArguments, naming the first few misses.
void ExpectSameSinc(float (*tried)(float), float (*reference)(float)) {
    int compared = 0, differing = 0;
    for (float x : SincArguments()) {
        ++compared;
        if (std::bit_cast<std::uint32_t>(tried(x)) != std::bit_cast<std::uint32_t>(reference(x)) &&
            ++differing <= 5)
            ADD_FAILURE() << std::hexfloat << x << ": " << tried(x) << " vs " << reference(x);
    }
    EXPECT_EQ(differing, 0) << "of " << compared;
}

// The fast sinc must give the extended sine's values bit for bit.
TEST(NormalizedSinc, EqualsTheExtendedSineOverTheKernelsReach) {
    ExpectSameSinc(NormalizedSinc, NormalizedSincExtended);
}

#if defined(__GLIBC__) && LDBL_MANT_DIG == 64 && (defined(__x86_64__) || defined(__i386__))
// The extended sine is our own so that every platform gives the same kernels;
// glibc's extended sine is good to a unit in its last place, so the two agree.
// (Other runtimes' need not: MinGW-w64's is the x87 fsin instruction, which is off
// by about 2^-41 of the result next to 3 pi. Nor, for this comparison, other
// formats of long double.)
float SincByTheCLibrary(float x) {
    if (x == 0.0f) return 1.0f;
    const long double p = static_cast<float>(3.141592653589793238462643383279502884L * x);
    return static_cast<float>(std::sin(p) / p);
}

TEST(NormalizedSinc, ExtendedSineEqualsTheCLibrarysOverTheKernelsReach) {
    ExpectSameSinc(NormalizedSincExtended, SincByTheCLibrary);
}
#endif

// Many at once give exactly the one-at-a-time values: a sweep over both signs past
// the support, simple fractions, and the edges (zeros, tiny, subnormal, 3, beyond,
// infinite, not a number), in runs whose lengths leave every remainder.
TEST(FilterKernels, Lanczos3ManyAtOnceEqualsOneAtATime) {
    std::vector<float> xs = {0.0f,
                             -0.0f,
                             1e-40f,
                             -1e-45f,
                             1e-30f,
                             3.0f,
                             -3.0f,
                             std::nextafter(3.0f, 0.0f),
                             3.5f,
                             1e9f,
                             std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity(),
                             std::numeric_limits<float>::quiet_NaN()};
    const std::uint32_t to = std::bit_cast<std::uint32_t>(3.25f);
    for (std::uint32_t b = std::bit_cast<std::uint32_t>(1e-20f); b <= to; b += 7919) {
        xs.push_back(std::bit_cast<float>(b));
        xs.push_back(-std::bit_cast<float>(b));
    }
    for (int k = -3072; k <= 3072; ++k) xs.push_back(static_cast<float>(k) / 1024.0f);
    using Batch = void (*)(const float*, float*, int);
    std::vector<std::pair<const char*, Batch>> versions = {{"chosen", Lanczos3Kernels}};
#ifdef VISTREL_BATCH_KERNELS
    if (cpu::HasAvx2Fma()) versions.push_back({"avx2", detail::Lanczos3KernelsAvx2});
    if (cpu::HasAvx512()) versions.push_back({"avx512", detail::Lanczos3KernelsAvx512});
#endif
    for (auto [name, batch] : versions) {
        std::vector<float> many(xs.size());
        batch(xs.data(), many.data(), static_cast<int>(xs.size()));
        int differing = 0;
        for (std::size_t k = 0; k < xs.size(); ++k) {
            const float one = Lanczos3Kernel(xs[k]);
            if (std::bit_cast<std::uint32_t>(many[k]) != std::bit_cast<std::uint32_t>(one) &&
                ++differing <= 5)
                ADD_FAILURE() << name << " " << std::hexfloat << xs[k] << ": " << many[k] << " vs "
                              << one;
        }
        EXPECT_EQ(differing, 0) << name << ", of " << xs.size();
        for (int n = 0; n < 17; ++n) {  // short runs: the remainder handled one at a time
            std::vector<float> part(n);
            batch(xs.data() + 20, part.data(), n);
            for (int k = 0; k < n; ++k) EXPECT_EQ(part[k], many[20 + k]) << name << " " << n;
        }
    }
}

TEST(NormalizedSinc, ZeroAndRoundedArgument) {
    EXPECT_EQ(NormalizedSinc(0.0f), 1.0f);
    // pi * 1 is rounded to single before the sine, so sinc(1) is tiny, not zero:
    // sin(p) / p with sin(p) = pi - p to far more than single precision.
    const float p = static_cast<float>(3.14159265358979323846);
    const double piLessP = (0x1.921fb54442d18p+1 - p) + 0x1.1a62633145c07p-53;
    EXPECT_EQ(NormalizedSinc(1.0f), static_cast<float>(piLessP / p));
    EXPECT_LT(NormalizedSinc(1.0f), 0.0f);
    EXPECT_EQ(NormalizedSinc(0.5f), NormalizedSinc(-0.5f));
}

}  // namespace
}  // namespace vistrel
