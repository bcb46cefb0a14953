/*
 * Checks the Bitmap's row layout, pixel-format conversion and resizing, then the tap lists that
 * drive every rescale: scale factors, index folding at the borders, capacity against used count,
 * which weights are kept, the zero-factor error and the exact-sum certificate. Each test builds
 * its own small inputs and checks exact values, so a change to rounding or border handling shows
 * up as a specific number.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "core/bitmap.h"
#include "resample/rescale_error.h"
#include "resample/tap_lists.h"

namespace vistrel {
namespace {

TEST(Bitmap, StrideAndRowOrder) {
    Bitmap top(5, 3);
    EXPECT_EQ(top.Stride(), 16);  // 15 bytes padded to a multiple of 4
    EXPECT_EQ(top.ScanLine(1) - top.ScanLine(0), top.Stride());

    // Bottom-up rows give a negative stride: row 0 sits at the highest address and each later row
    // lies 24 bytes lower.
    Bitmap bottom(5, 3, PixelFormat::pf24bit, RowOrder::BottomUp, 8);
    EXPECT_EQ(bottom.Stride(), -24);
    EXPECT_EQ(bottom.ScanLine(2) - bottom.ScanLine(1), bottom.Stride());
    EXPECT_GT(bottom.ScanLine(0), bottom.ScanLine(2));
    // Both ends of the row range throw, not only the top one.
    EXPECT_THROW(bottom.ScanLine(3), std::out_of_range);
    EXPECT_THROW(bottom.ScanLine(-1), std::out_of_range);
}

TEST(Bitmap, PixelFormatConversionKeepsSizeAndColours) {
    Bitmap image(3, 2, PixelFormat::pf32bit, RowOrder::BottomUp);
    for (int r = 0; r < 2; ++r)
        for (int x = 0; x < 3; ++x)
            for (int b = 0; b < 4; ++b) image.ScanLine(r)[4 * x + b] = 10 * r + x + 100 * (b == 3);
    image.SetPixelFormat(PixelFormat::pf24bit);
    EXPECT_EQ(image.GetPixelFormat(), PixelFormat::pf24bit);
    EXPECT_EQ(image.Width(), 3);
    EXPECT_EQ(image.Height(), 2);
    EXPECT_EQ(image.Order(), RowOrder::BottomUp);
    for (int r = 0; r < 2; ++r)
        for (int x = 0; x < 3; ++x)
            for (int b = 0; b < 3; ++b) EXPECT_EQ(image.ScanLine(r)[3 * x + b], 10 * r + x);
}

TEST(Bitmap, ResizeKeepsTheOverlap) {
    Bitmap image(2, 2);
    image.ScanLine(1)[3] = 9;
    // Height grows before width, and byte 3 of row 1 must survive both; the added rows and columns
    // read as zero.
    image.SetHeight(4);
    image.SetWidth(3);
    EXPECT_EQ(image.ScanLine(1)[3], 9);
    EXPECT_EQ(image.ScanLine(3)[8], 0);
    image.SetSize(0, 0);
    EXPECT_EQ(image.Width(), 0);
    EXPECT_THROW(image.ScanLine(0), std::out_of_range);
}

TEST(TapLists, ScaleFactors) {
    // The expectations fit (destination - 1) / (source - 1), as 9 / 99 for 100 to 10 and 0 for a
    // one-pixel destination, with a one-pixel source giving the destination size itself.
    EXPECT_EQ(ScaleFactor(1, 5), 5.0f);
    EXPECT_EQ(ScaleFactor(3, 5), 2.0f);
    EXPECT_EQ(ScaleFactor(100, 10), static_cast<float>(9.0L / 99.0L));
    EXPECT_EQ(ScaleFactor(4, 1), 0.0f);
}

// Below 0 the index mirrors without repeating the edge (-2 to 2); at the top it repeats it (5 to
// 4, 6 to 3 in 5); what still falls outside is clamped, so 10 gives -1 and then 0, and -5 gives 5
// and then 4.
TEST(TapLists, FoldMirrorsTheTwoEndsDifferentlyThenClamps) {
    const struct {
        long long j;
        int s;
        int folded;
    } cases[] = {{-1, 5, 1}, {-2, 5, 2}, {-4, 5, 4}, {5, 5, 4},  {6, 5, 3}, {9, 5, 0}, {0, 5, 0},
                 {4, 5, 4},  {-5, 5, 4}, {10, 5, 0}, {-3, 1, 0}, {2, 1, 0}, {-2, 2, 1}};
    for (const auto& c : cases) EXPECT_EQ(FoldIndex(c.j, c.s), c.folded) << c.j << " in " << c.s;
}

// At 9 / 99 each list has room for 67 taps but uses 65; the weights of list 5 add up to 0.99706,
// not to 1.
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
    EXPECT_NEAR(sum, 0.99706, 1e-5);
}

TEST(TapLists, KeepsTinyWeightsAndDropsOnlyZeros) {
    const TapLists lists = BuildTapLists(3, 3, 1.0f, Lanczos3Kernel, 3.0f);
    // Centre 1: distances 4..-2 give zeros at +-3 and tiny weights at +-1, +-2.
    EXPECT_EQ(lists.Count(1), 5);
    // Every kept weight is nonzero, however small.
    for (int t = 0; t < lists.Count(1); ++t) EXPECT_NE(lists.List(1)[t].Weight, 0.0f);
}

TEST(TapLists, NeverGrowPastTheirRoom) {
    // A kernel that is nonzero far beyond the support it is passed with.
    const TapLists lists = BuildTapLists(
        4, 4, 1.0f, [](float) { return 1.0f; }, 1.0f);
    // A support of 1 at factor 1 leaves room for 3 taps, and no count goes past that.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(lists.Count(i), lists.Capacity());
    EXPECT_EQ(lists.Capacity(), 3);
}

TEST(TapLists, ZeroFactorDividesByZero) {
    // A zero factor raises DivisionByZeroError.
    EXPECT_THROW(BuildTapLists(1, 5, 0.0f, Lanczos3Kernel, 3.0f), DivisionByZeroError);
}

TEST(TapLists, CertifiesExactSums) {
    EXPECT_TRUE(BuildTapLists(20, 7, ScaleFactor(7, 20), Lanczos3Kernel, 3.0f).ExactInExtended(3));
    const TapLists tiny = BuildTapLists(
        2, 2, 1.0f,
        [](float x) { return x == 1.0f   ? std::ldexp(1.0f, -80)
                             : x == 0.0f ? 0.5f
                                         : 0.0f; }, 1.0f);
    // The weights 0.5 and 2^-80 span 80 binary places, so their sum is reported as not exact.
    EXPECT_FALSE(tiny.ExactInExtended(0));
}

}  // namespace
}  // namespace vistrel
