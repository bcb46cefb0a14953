/*
 * Tests the pieces that tap lists are built from: scale factors, folding of out-of-range source
 * indices, and BuildTapLists' capacity, counts and weights. It also checks that the fast Lanczos3
 * kernel gives the same weight bits as one whose sines are taken at extended precision, and that
 * lists are flagged as exact in extended precision only when their sums fit.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <utility>
#include <vector>

#include "core/extended.h"
#include "resample/rescale_error.h"
#include "resample/tap_lists.h"

namespace vistrel {
namespace {

// These values fit (d - 1) / (s - 1), for example 4 / 2 = 2, while a single source sample gives
// the destination size and a single destination sample gives 0.
TEST(TapLists, ScaleFactors) {
    EXPECT_EQ(ScaleFactor(1, 5), 5.0f);
    EXPECT_EQ(ScaleFactor(3, 5), 2.0f);
    EXPECT_EQ(ScaleFactor(100, 10), 0x1.745d18p-4f);  // 9 / 99 = 1 / 11
    EXPECT_EQ(ScaleFactor(4, 1), 0.0f);
}

// Indices below 0 mirror without repeating index 0 (-1 goes to 1), and indices at or past s mirror
// onto the last index (5 goes to 4). Anything still outside is clamped: -5 mirrors to 5, then
// clamps to 4, and 10 mirrors to -1, then clamps to 0.
TEST(TapLists, FoldMirrorsTheTwoEndsDifferentlyThenClamps) {
    const struct {
        long long j;
        int s;
        int folded;
    } cases[] = {{-1, 5, 1}, {-2, 5, 2}, {-4, 5, 4}, {5, 5, 4},  {6, 5, 3}, {9, 5, 0}, {0, 5, 0},
                 {4, 5, 4},  {-5, 5, 4}, {10, 5, 0}, {-3, 1, 0}, {2, 1, 0}, {-2, 2, 1}};
    for (const auto& c : cases) EXPECT_EQ(FoldIndex(c.j, c.s), c.folded) << c.j << " in " << c.s;
}

// At factor 1/11 the support of 3 stretches to 33 on each side, so there is room for 2 * 33 + 1 =
// 67 taps. The two end taps have zero weight and are dropped, leaving 65.
TEST(TapLists, HeavyReductionHasRoomFor67AndUses65) {
    const float f = ScaleFactor(100, 10);
    const TapLists lists = BuildTapLists(10, 100, f, Lanczos3Kernel, 3.0f);
    EXPECT_EQ(lists.Capacity(), 67);
    double sum = 0;
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(lists.Count(i), 65) << i;
        if (i == 5)
            for (int t = 0; t < lists.Count(i); ++t) sum += lists.List(i)[t].Weight;
    }
    // The weights sum below 1, which shows they are not rescaled.
    EXPECT_NEAR(sum, 0.99706, 1e-5);
}

TEST(TapLists, KeepsTinyWeightsAndDropsOnlyZeros) {
    const TapLists lists = BuildTapLists(3, 3, 1.0f, Lanczos3Kernel, 3.0f);
    // Centre 1: distances 4..-2 give zeros at +-3 and tiny weights at +-1, +-2.
    EXPECT_EQ(lists.Count(1), 5);
    for (int t = 0; t < lists.Count(1); ++t) EXPECT_NE(lists.List(1)[t].Weight, 0.0f);
}

// Support 1 at factor 1 leaves room for 3 taps, and a kernel that is never zero fills every list
// to exactly that.
TEST(TapLists, NeverGrowPastTheirRoom) {
    // A kernel that is nonzero far beyond the support it is passed with.
    const TapLists lists = BuildTapLists(
        4, 4, 1.0f, [](float) { return 1.0f; }, 1.0f);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(lists.Count(i), lists.Capacity());
    EXPECT_EQ(lists.Capacity(), 3);
}

TEST(TapLists, ZeroFactorDividesByZero) {
    EXPECT_THROW(BuildTapLists(1, 5, 0.0f, Lanczos3Kernel, 3.0f), DivisionByZeroError);
}

// Lanczos3 with every sine taken at extended precision: the values the fast
// sinc must reproduce.
float SlowLanczos3(float x) {
    // Each sine argument is rounded to single precision before the extended sine is taken, and the
    // product is rounded once.
    const Extended a = Abs(Extended{x});
    if (a >= 3) return 0.0f;
    const Extended s1 = NormalizedSincExtended(ToSingle(a));
    const Extended s2 = NormalizedSincExtended(ToSingle(a / 3));
    return ToSingle(s2 * s1);
}

// Every kernel value the rescale uses at these sizes (the magnifier's views at
// each zoom, full-screen enlargements, reductions) equals the slow one.
TEST(TapLists, KernelValuesEqualTheExtendedSineAtTheSizesInUse) {
    // Pairs are (source size, destination size); the magnifier's views below use a source of 2 *
    // (view / zoom).
    std::vector<std::pair<int, int>> axes = {{168, 507},  {100, 308},  {960, 1920}, {540, 1080},
                                             {384, 1920}, {216, 1080}, {640, 1920}, {360, 1080},
                                             {1920, 640}, {1080, 360}, {1920, 480}, {1080, 270},
                                             {1920, 240}, {7, 20},     {2, 9}};
    for (int view : {507, 308, 113, 29, 1900, 1000})
        for (int zoom : {2, 3, 4, 6, 8, 12, 18, 24})
            if (view / zoom >= 1) axes.push_back({2 * (view / zoom), view});
    // Requiring more than 100000 compared weights guards against a sweep that silently compares
    // little.
    long compared = 0;
    for (auto [s, d] : axes) {
        const float f = ScaleFactor(s, d);
        const TapLists fast = BuildTapLists(d, s, f, Lanczos3Kernel, 3.0f);
        const TapLists slow = BuildTapLists(d, s, f, SlowLanczos3, 3.0f);
        ASSERT_EQ(fast.Capacity(), slow.Capacity());
        for (int i = 0; i < d; ++i) {
            ASSERT_EQ(fast.Count(i), slow.Count(i)) << s << " -> " << d << " list " << i;
            for (int t = 0; t < fast.Count(i); ++t) {
                const Tap a = fast.List(i)[t], b = slow.List(i)[t];
                ASSERT_EQ(a.SourceIndex, b.SourceIndex);
                // Comparing bit patterns catches differences in the last bit and the sign of zero,
                // which == would let pass.
                ASSERT_EQ(std::bit_cast<std::uint32_t>(a.Weight),
                          std::bit_cast<std::uint32_t>(b.Weight))
                    << s << " -> " << d << " list " << i << " tap " << t;
                ++compared;
            }
            EXPECT_EQ(fast.ExactInExtended(i), slow.ExactInExtended(i));
        }
    }
    EXPECT_GT(compared, 100000);
}

TEST(TapLists, CertifiesExactSums) {
    EXPECT_TRUE(BuildTapLists(20, 7, ScaleFactor(7, 20), Lanczos3Kernel, 3.0f).ExactInExtended(3));
    // Weights 0.5 and 2^-80 make a sum whose bits span more than the 64-bit extended significand
    // holds, so the list cannot be exact.
    const TapLists tiny = BuildTapLists(
        2, 2, 1.0f,
        [](float x) { return x == 1.0f   ? std::ldexp(1.0f, -80)
                             : x == 0.0f ? 0.5f
                                         : 0.0f; }, 1.0f);
    EXPECT_FALSE(tiny.ExactInExtended(0));
}

}  // namespace
}  // namespace vistrel
