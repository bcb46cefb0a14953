/*
 * Checks FilteredRescale on small gray images against exact expected bytes, running every check on
 * both the reference path and the automatic path. The Rescale helper builds a top-down gray source
 * with Gray, looks up the filter's kernel and support with FilterFor, and reads the result back
 * with GrayOf. The tests also cover refused empty sources, the division by zero for
 * one-sample-wide destinations, in-place conversion of 32-bit sources, bottom-up and padded rows,
 * sources smaller than a kernel's reach, and how the weighted sums round.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "resample/rescale.h"
#include "resample/scalar_sum.h"
#include "tests/resample/image_helpers.h"

namespace vistrel {
namespace {

using testing::Filled;
using testing::Gray;
using testing::GrayOf;
using testing::GrayRows;

// Running every case on both paths holds whatever the automatic path picks to the reference bytes.
const RescalePath kPaths[] = {RescalePath::Reference, RescalePath::Automatic};

std::string PathName(RescalePath p) {
    // Any path other than Reference is reported as "fast" in failure messages.
    return p == RescalePath::Reference ? "reference" : "fast";
}

// Every source pixel has three equal bytes, so every output pixel must too; a mismatch is recorded
// as a failure and the blue bytes are returned regardless.
GrayRows Rescale(const GrayRows& in, int w, int h, Filter filter, RescalePath path) {
    Bitmap source = Gray(in);
    Bitmap destination(w, h);
    const FilterEntry& f = FilterFor(filter);
    FilteredRescale(source, destination, f.kernel, f.support, path);
    bool agree = false;
    GrayRows out = GrayOf(destination, &agree);
    EXPECT_TRUE(agree) << "the three bytes of a pixel are treated alike";
    return out;
}

// Each case: a small gray source, the destination size, a filter and the exact bytes.
struct Case {
    const char* what;
    GrayRows source;
    int width, height;
    Filter filter;
    GrayRows expected;
};

TEST(FilteredRescale, ExactBytes) {
    // At equal size the smoothing filters pull each end column toward its neighbour, and the two
    // ends fold differently. With the B-spline weights 2/3 and 1/6, the left column reads 20 on
    // both sides, giving 10*2/3 + 20/6 + 20/6 = 13.33, so 13. The right column folds onto itself,
    // giving 40*2/3 + 30/6 + 40/6 = 38.33, so 38. Bell's 0.75 and 0.125 give 12.5 and 38.75, which
    // become 12 and 39.
    const GrayRows ramp = {{10, 20, 30, 40}, {10, 20, 30, 40}, {10, 20, 30, 40}, {10, 20, 30, 40}};
    const GrayRows edge = {{0, 0, 255, 255}, {0, 0, 255, 255}, {0, 0, 255, 255}, {0, 0, 255, 255}};
    // Repeats one row h times, for images whose rows are all alike.
    auto rows = [](std::vector<int> row, int h) { return GrayRows(h, row); };
    // White comes out below 255 because the weights are not rescaled to sum to 1. With
    // ScaleFactor(3, 5) = 2, alternate samples fall on source pixels (255) or between them (254),
    // and rows that also fall between drop one more (254, 253).
    const std::vector<int> odd = {255, 254, 255, 254, 255}, even = {254, 253, 254, 253, 254};
    // In the 4-to-7 edge cases the middle sample sits halfway between 0 and 255. Triangle gives
    // 127.5, which ties to the even 128, while Lanczos3's weights sum below 1 and give 127. The
    // 100-to-10 reduction uses 65 taps whose weights sum to about 0.99706, so 255 becomes 254.
    const Case cases[] = {
        {"equal size, Box", ramp, 4, 4, Filter::Box, ramp},
        {"equal size, Triangle", ramp, 4, 4, Filter::Triangle, ramp},
        {"equal size, Hermite", ramp, 4, 4, Filter::Hermite, ramp},
        {"equal size, Lanczos3 (tiny weights change nothing)", ramp, 4, 4, Filter::Lanczos3, ramp},
        {"equal size, Bell blurs; 12.5 ties to 12", ramp, 4, 4, Filter::Bell,
         rows({12, 20, 30, 39}, 4)},
        {"equal size, B-Spline", ramp, 4, 4, Filter::BSpline, rows({13, 20, 30, 38}, 4)},
        {"equal size, Mitchell", ramp, 4, 4, Filter::Mitchell, rows({11, 20, 30, 39}, 4)},
        {"no normalisation: white 3x3 to 5x5",
         Filled(3, 3, 255),
         5,
         5,
         Filter::Lanczos3,
         {odd, even, odd, even, odd}},
        {"negative lobes clamped, Lanczos3", edge, 7, 4, Filter::Lanczos3,
         rows({0, 0, 0, 127, 255, 255, 255}, 4)},
        {"negative lobes clamped, Mitchell", edge, 7, 4, Filter::Mitchell,
         rows({0, 0, 14, 127, 241, 255, 255}, 4)},
        {"single-precision sums tie to even, B-Spline", edge, 7, 4, Filter::BSpline,
         rows({0, 5, 42, 128, 212, 250, 255}, 4)},
        {"Triangle", edge, 7, 4, Filter::Triangle, rows({0, 0, 0, 128, 255, 255, 255}, 4)},
        {"heavy reduction: 65 taps", Filled(100, 3, 255), 10, 3, Filter::Lanczos3,
         Filled(10, 3, 254)},
        {"one source column, Box",
         {{7}, {99}, {200}},
         4,
         3,
         Filter::Box,
         {{7, 7, 7, 7}, {99, 99, 99, 99}, {200, 200, 200, 200}}},
        {"one source column, Triangle",
         {{7}, {99}, {200}},
         4,
         3,
         Filter::Triangle,
         {{7, 7, 7, 7}, {99, 99, 99, 99}, {200, 200, 200, 200}}},
        {"one source column, Hermite",
         {{7}, {99}, {200}},
         4,
         3,
         Filter::Hermite,
         {{7, 7, 7, 7}, {99, 99, 99, 99}, {200, 200, 200, 200}}},
        {"one column to one column, Box", {{7}, {99}}, 1, 2, Filter::Box, {{7}, {99}}},
        {"one source row, Box", {{1, 2, 3}}, 3, 3, Filter::Box, {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}}},
        {"one source row, Triangle", {{1, 2, 3}}, 3, 2, Filter::Triangle, {{1, 2, 3}, {1, 2, 3}}},
        {"one source row, Hermite", {{1, 2, 3}}, 3, 2, Filter::Hermite, {{1, 2, 3}, {1, 2, 3}}},
        {"one row to one row, Box", {{5, 6}}, 2, 1, Filter::Box, {{5, 6}}},
    };
    // Each case is labelled with its description and path, so a failure names both.
    for (RescalePath path : kPaths)
        for (const Case& c : cases)
            EXPECT_EQ(Rescale(c.source, c.width, c.height, c.filter, path), c.expected)
                << c.what << " (" << PathName(path) << ")";
}

// A source with zero width or height must throw before anything is changed. Its Bgr32 format shows
// it was never converted, and the destination keeps its format and its marker byte 77.
TEST(FilteredRescale, SourceWithoutPixelsIsRefusedUntouched) {
    for (RescalePath path : kPaths)
        for (auto [w, h] : {std::pair{0, 5}, std::pair{5, 0}, std::pair{0, 0}}) {
            Bitmap source(w, h, PixelFormat::Bgr32);
            Bitmap destination(4, 4, PixelFormat::Bgr32);
            destination.ScanLine(0)[0] = 77;
            try {
                FilteredRescale(source, destination, Lanczos3Kernel, 3.0f, path);
                ADD_FAILURE() << "no exception for a " << w << "x" << h << " source";
            } catch (const RescaleError& e) {
                EXPECT_STREQ(e.what(), "Source bitmap too small");
            }
            EXPECT_EQ(source.GetPixelFormat(), PixelFormat::Bgr32);
            EXPECT_EQ(destination.GetPixelFormat(), PixelFormat::Bgr32);
            EXPECT_EQ(destination.ScanLine(0)[0], 77);
        }
}

// A 3-sample axis reduced to 1 gets a scale factor of 0, and building tap lists with it throws. By
// then both formats have already been switched to Bgr24, but no pixel has been written, which the
// all-zero check relies on a fresh bitmap showing.
TEST(FilteredRescale, OneSampleWideDestinationDividesByZero) {
    for (RescalePath path : kPaths)
        for (auto [dw, dh] : {std::pair{1, 3}, std::pair{3, 1}}) {
            Bitmap source = Gray(Filled(3, 3, 100));
            Bitmap destination(dw, dh, PixelFormat::Bgr32);
            try {
                FilteredRescale(source, destination, Lanczos3Kernel, 3.0f, path);
                ADD_FAILURE() << "no exception for " << dw << "x" << dh;
            } catch (const DivisionByZeroError& e) {
                EXPECT_STREQ(e.what(), "Floating point division by zero");
            }
            // Formats were set; no destination pixel was written.
            EXPECT_EQ(destination.GetPixelFormat(), PixelFormat::Bgr24);
            bool allZero = true;
            for (int r = 0; r < dh; ++r)
                for (int x = 0; x < 3 * dw; ++x)
                    allZero = allZero && destination.ScanLine(r)[x] == 0;
            EXPECT_TRUE(allZero);
        }
}

// An empty destination is not an error: the call returns normally and the destination keeps its
// size.
TEST(FilteredRescale, DestinationWithoutPixelsIsLeftAlone) {
    for (RescalePath path : kPaths)
        for (auto [dw, dh] : {std::pair{0, 3}, std::pair{3, 0}}) {
            Bitmap source = Gray(Filled(3, 3, 100));
            Bitmap destination(dw, dh);
            EXPECT_NO_THROW(FilteredRescale(source, destination, Lanczos3Kernel, 3.0f, path));
            EXPECT_EQ(destination.Width(), dw);
            EXPECT_EQ(destination.Height(), dh);
        }
}

// A 32-bit source is converted to 24 bits in place, keeping its width and dropping the fourth byte
// (99).
TEST(FilteredRescale, ConvertsA32BitSourceAndKeepsItsSize) {
    for (RescalePath path : kPaths) {
        Bitmap source(2, 2, PixelFormat::Bgr32);
        for (int r = 0; r < 2; ++r)
            for (int x = 0; x < 2; ++x) {
                std::uint8_t* p = source.ScanLine(r) + 4 * x;
                p[0] = 10, p[1] = 20, p[2] = 30, p[3] = 99;
            }
        Bitmap destination(3, 3);
        FilteredRescale(source, destination, BoxKernel, 0.5f, path);
        EXPECT_EQ(source.GetPixelFormat(), PixelFormat::Bgr24);
        EXPECT_EQ(source.Width(), 2);
        EXPECT_EQ(source.ScanLine(1)[3], 10);  // second pixel's blue, now 3 bytes in
        for (int r = 0; r < 3; ++r)
            for (int x = 0; x < 3; ++x) {
                const std::uint8_t* p = destination.ScanLine(r) + 3 * x;
                // Packing blue, green and red as 10000*b + 100*g + r checks all three channels and
                // their order in one comparison.
                EXPECT_EQ(p[0] * 10000 + p[1] * 100 + p[2], 102030);
            }
    }
}

// The top-down, unpadded reference result is the expected output. Bottom-up rows and extra row
// bytes (5 in the source, 7 in the destination) must give the same pixels on either path.
TEST(FilteredRescale, BottomUpAndPaddedRows) {
    const GrayRows in = {{0, 50, 100}, {150, 200, 250}, {30, 60, 90}};
    const GrayRows expected = Rescale(in, 8, 7, Filter::Lanczos3, RescalePath::Reference);
    for (RescalePath path : kPaths)
        for (RowOrder order : {RowOrder::TopDown, RowOrder::BottomUp}) {
            Bitmap source = Gray(in, order, 5);
            Bitmap destination(8, 7, PixelFormat::Bgr24, order, 7);
            // Bytes beyond the pixels of each row must survive.
            for (int r = 0; r < 7; ++r) std::memset(destination.ScanLine(r) + 24, 0xAB, 7 + 0);
            FilteredRescale(source, destination, Lanczos3Kernel, 3.0f, path);
            EXPECT_EQ(GrayOf(destination), expected) << PathName(path);
            for (int r = 0; r < 7; ++r)
                for (int b = 24; b < 31; ++b) EXPECT_EQ(destination.ScanLine(r)[b], 0xAB);
        }
}

// Sources smaller than the kernel's reach: indices still outside after the fold
// are clamped to the edge. The sanitizer build checks that nothing is read outside.
TEST(FilteredRescale, TinySourcesForEveryFilter) {
    // A fixed seed keeps the random sources the same on every run.
    std::mt19937 rng(7);
    for (int row = 0; row < kFilterCount; ++row)
        for (auto [sw, sh] : {std::pair{1, 1}, std::pair{1, 5}, std::pair{5, 1}, std::pair{2, 2}})
            for (auto [dw, dh] : {std::pair{1, 1}, std::pair{7, 3}, std::pair{13, 13}}) {
                // A single destination sample taken from several source samples has a zero scale
                // factor and throws; the test above covers that case.
                if ((dw == 1 && sw > 1) || (dh == 1 && sh > 1)) continue;  // division by zero
                Bitmap source = testing::RandomImage(rng, sw, sh);
                Bitmap a(dw, dh), b(dw, dh);
                // The reference path and the path chosen when none is passed must give identical
                // bytes.
                FilteredRescale(source, a, kFilterTable[row].kernel, kFilterTable[row].support,
                                RescalePath::Reference);
                FilteredRescale(source, b, kFilterTable[row].kernel, kFilterTable[row].support);
                EXPECT_EQ(testing::Pixels(a), testing::Pixels(b))
                    << kFilterTable[row].name << " " << sw << "x" << sh << " -> " << dw << "x"
                    << dh;
            }
    // A 1x1 source filtered by the Box spreads its one pixel everywhere.
    EXPECT_EQ(Rescale({{42}}, 5, 4, Filter::Box, RescalePath::Automatic), Filled(5, 4, 42));
}

// A kernel whose first weight is so tiny that extended precision drops it while a
// single-rounding multiply-add does not: 3 * 2^-80 + 3 * w is just above 2.5, and
// 2.5 rounds to the even byte 2. Extended precision gives 2.5 exactly, so the
// bytes are 2; a fused multiply-add alone would give 3.
float TinyFirstTap(float x) {
    if (x == 1.0f) return std::ldexp(1.0f, -80);
    if (x == 0.0f) return std::ldexp(6990507.0f, -23);  // 3w = 2.5 + 2^-23
    // Zero weights are left out of tap lists, so each destination sample sums exactly the two taps
    // above.
    return 0.0f;
}

TEST(FilteredRescale, SumsFollowExtendedPrecisionEvenWhereAFusedAddDiffers) {
    for (RescalePath path : kPaths) {
        Bitmap source = Gray(Filled(2, 2, 3));
        Bitmap destination(2, 2);
        FilteredRescale(source, destination, TinyFirstTap, 1.0f, path);
        // The source is all 3s, so both the horizontal and the vertical pass compute 3 * 2^-80 + 3
        // * w.
        EXPECT_EQ(GrayOf(destination), Filled(2, 2, 2)) << PathName(path);
    }
}

// One tap onto a tiny sum 2^-k: 3 * w = 2.5 + 2^-23 lies halfway between two
// floats, and 2^-k tips it upwards. While the sum has at most 64 bits (k <= 62)
// the extended sum is exact and rounds up; from k = 63 on its rounding drops
// 2^-k, and the tie rounds to the even 2.5. Every distance, down to sums under
// single's normal range.
TEST(FilteredRescale, ATinySumTipsATieOnlyWhileTheExtendedSumHoldsIt) {
    const float w = std::ldexp(6990507.0f, -23);
    // The sweep ends at 2^-149, the smallest positive single-precision value.
    for (int k = 30; k <= 149; ++k) {
        const float tiny = std::ldexp(1.0f, -k);
        // Floats near 2.5 are 2^-22 apart, so rounding up from the halfway point lands on 2.5 +
        // 2^-22.
        const float expected = k <= 62 ? 2.5f + std::ldexp(1.0f, -22) : 2.5f;
        EXPECT_EQ(detail::AddTap(tiny, 3, w), expected) << "2^-" << k;
        // The negated case checks that rounding is symmetric about zero rather than directed.
        EXPECT_EQ(detail::AddTap(-tiny, 3, -w), -expected) << "-2^-" << k;
    }
}

}  // namespace
}  // namespace vistrel
