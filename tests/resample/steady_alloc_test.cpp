// A steady rescale (the same sizes again, as pass after pass in the magnifier)
// allocates nothing: its buffers, plans and tap lists are kept per thread. This
// binary counts every allocation (allocation_counter.h).
#include <gtest/gtest.h>

#include <random>
#include <thread>

#include "resample/rescale.h"
#include "tests/resample/allocation_counter.h"
#include "tests/resample/image_helpers.h"

namespace vistrel {
namespace {

struct Size {
    int sw, sh, dw, dh;
};

// The default view, an enlargement to a full screen, a reduction to 1/3 and one
// to 1/8 (strip kernels), and a tiny source (fold and clamp at both ends).
const Size kSizes[] = {{168, 100, 507, 308},
                       {384, 216, 1920, 1080},
                       {600, 240, 200, 80},
                       {800, 160, 100, 20},
                       {3, 2, 40, 30}};

TEST(SteadyRescale, AllocatesNothingOnceItsSizesAreKnown) {
    if (!FastRescaleName()) GTEST_SKIP() << "no vector rescale on this processor";
    std::mt19937 rng(3);
    for (const Size& z : kSizes) {
        Bitmap source = testing::RandomImage(rng, z.sw, z.sh);
        Bitmap destination(z.dw, z.dh);
        FilteredRescale(source, destination, Lanczos3Kernel, 3.0f);  // learns the sizes
        const long before = testing::AllocationCount();
        for (int pass = 0; pass < 3; ++pass)
            FilteredRescale(source, destination, Lanczos3Kernel, 3.0f);
        EXPECT_EQ(testing::AllocationCount() - before, 0)
            << z.sw << "x" << z.sh << " -> " << z.dw << "x" << z.dh;

        Bitmap expected(z.dw, z.dh);
        FilteredRescale(source, expected, Lanczos3Kernel, 3.0f, RescalePath::Reference);
        EXPECT_EQ(testing::Pixels(destination), testing::Pixels(expected));
    }
}

// Two views that take turns (a magnifier and a copy of another size) share the
// kept memory; a smaller pass after a larger one reuses it too.
TEST(SteadyRescale, SizesTakingTurnsAllocateNothing) {
    if (!FastRescaleName()) GTEST_SKIP() << "no vector rescale on this processor";
    std::mt19937 rng(4);
    Bitmap large = testing::RandomImage(rng, 640, 360), small = testing::RandomImage(rng, 90, 60);
    Bitmap toLarge(1920, 1080), toSmall(271, 181), reduced(160, 90);
    auto round = [&] {
        FilteredRescale(large, toLarge, Lanczos3Kernel, 3.0f);
        FilteredRescale(small, toSmall, Lanczos3Kernel, 3.0f);
        FilteredRescale(large, reduced, Lanczos3Kernel, 3.0f);
    };
    round();
    const long before = testing::AllocationCount();
    for (int n = 0; n < 3; ++n) round();
    EXPECT_EQ(testing::AllocationCount() - before, 0);
}

// Each thread keeps its own buffers: passes on two threads at once give the
// reference bytes.
TEST(SteadyRescale, ThreadsKeepTheirOwnBuffers) {
    std::mt19937 rng(5);
    Bitmap a = testing::RandomImage(rng, 200, 120), b = testing::RandomImage(rng, 700, 300);
    Bitmap expectA(500, 300), expectB(233, 100);
    FilteredRescale(a, expectA, Lanczos3Kernel, 3.0f, RescalePath::Reference);
    FilteredRescale(b, expectB, Lanczos3Kernel, 3.0f, RescalePath::Reference);
    auto work = [](Bitmap source, Bitmap expected, bool* same) {
        Bitmap out(expected.Width(), expected.Height());
        *same = true;
        for (int n = 0; n < 20; ++n) {
            FilteredRescale(source, out, Lanczos3Kernel, 3.0f);
            *same = *same && testing::Pixels(out) == testing::Pixels(expected);
        }
    };
    bool sameA = false, sameB = false;
    std::thread ta(work, a, expectA, &sameA), tb(work, b, expectB, &sameB);
    ta.join();
    tb.join();
    EXPECT_TRUE(sameA);
    EXPECT_TRUE(sameB);
}

}  // namespace
}  // namespace vistrel
