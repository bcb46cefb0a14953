// Large views are filtered in bands of rows on worker threads: the same bytes as
// on one thread, and small views never leave the calling thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "resample/band_workers.h"
#include "resample/fast_rescale.h"
#include "resample/rescale.h"
#include "tests/resample/image_helpers.h"
#include "tests/support/wait.h"

namespace vistrel {
namespace {

struct Sizes {
    int sw, sh, dw, dh;
};

Bitmap InBands(const Bitmap& source, const Sizes& c, const FilterEntry& f, int bands) {
    const simd::Kernels& kernels = *detail::BestKernels();
    const TapLists h = BuildTapLists(c.dw, c.sw, ScaleFactor(c.sw, c.dw), f.kernel, f.support);
    const TapLists v = BuildTapLists(c.dh, c.sh, ScaleFactor(c.sh, c.dh), f.kernel, f.support);
    Bitmap destination(c.dw, c.dh);
    detail::FastPassesInBands(source, destination, h, v, kernels, bands);
    return destination;
}

// Band edges fall inside vertical row groups, on folded lists at the borders, in
// reductions (the strip kernels) and in views fewer rows high than bands.
TEST(RescaleBands, SameBytesAsOnOneThread) {
    if (!detail::BestKernels()) GTEST_SKIP() << "no vector kernels for this processor";
    const Sizes cases[] = {
        {1900, 1050, 3800, 2100}, {960, 540, 1920, 1080}, {301, 157, 602, 314},
        {97, 61, 517, 333},       {640, 480, 173, 91},    {1920, 1080, 480, 270},
        {50, 40, 77, 3},          {33, 2, 70, 5},         {12, 300, 40, 1000},
    };
    std::mt19937 rng(35);
    for (const Sizes& c : cases) {
        const Bitmap source = testing::RandomImage(
            rng, c.sw, c.sh, c.dh % 2 ? RowOrder::BottomUp : RowOrder::TopDown);
        for (Filter row : {Filter::Lanczos3, Filter::Box, Filter::BSpline}) {
            const FilterEntry& filter = FilterFor(row);
            const auto single = testing::Pixels(InBands(source, c, filter, 1));
            for (int bands : {2, 3, 4}) {
                const std::uint64_t before = detail::BandWorkers::Shared().BandsRunByWorkers();
                EXPECT_EQ(testing::Pixels(InBands(source, c, filter, bands)), single)
                    << filter.name << " " << c.sw << "x" << c.sh << " -> " << c.dw << "x" << c.dh
                    << " in " << bands << " bands";
                // The other bands really ran on workers (not all on this thread).
                EXPECT_EQ(detail::BandWorkers::Shared().BandsRunByWorkers() - before,
                          static_cast<std::uint64_t>(std::min(bands, c.dh) - 1));
            }
        }
    }
}

// Through the public entry: windows up to 1920 x 1080 and beyond stay on the
// calling thread; a 3800 x 2100 view uses the workers where there are processors
// for them, with the bytes of one thread.
TEST(RescaleBands, OnlyLargeViewsLeaveTheCallingThread) {
    if (!detail::BestKernels()) GTEST_SKIP() << "no vector kernels for this processor";
    std::mt19937 rng(4);
    const FilterEntry& lanczos = FilterFor(Filter::Lanczos3);
    for (const Sizes& c : {Sizes{600, 350, 1200, 700}, Sizes{950, 500, 1900, 1000},
                           Sizes{1280, 720, 2560, 1440}, Sizes{1920, 1080, 480, 270}}) {
        Bitmap source = testing::RandomImage(rng, c.sw, c.sh);
        Bitmap destination(c.dw, c.dh);
        const std::uint64_t before = detail::BandWorkers::Shared().BandsRunByWorkers();
        FilteredRescale(source, destination, lanczos.kernel, lanczos.support);
        EXPECT_EQ(detail::BandWorkers::Shared().BandsRunByWorkers(), before)
            << c.dw << "x" << c.dh << " left the calling thread";
    }

    const Sizes large{1900, 1050, 3800, 2100};
    Bitmap source = testing::RandomImage(rng, large.sw, large.sh);
    Bitmap destination(large.dw, large.dh);
    const std::uint64_t before = detail::BandWorkers::Shared().BandsRunByWorkers();
    FilteredRescale(source, destination, lanczos.kernel, lanczos.support);
    EXPECT_EQ(testing::Pixels(destination), testing::Pixels(InBands(source, large, lanczos, 1)));
    if (detail::AvailableProcessors() < 2) GTEST_SKIP() << "one processor: no workers to use";
    EXPECT_GT(detail::BandWorkers::Shared().BandsRunByWorkers(), before);
}

#ifdef __linux__
// The state letter and the context switches of each band worker of this process.
struct ThreadState {
    char state = '?';
    long switches = 0;
};
std::vector<ThreadState> BandWorkerThreads() {
    std::vector<ThreadState> threads;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::string name;
        std::getline(std::ifstream(task.path() / "comm"), name);
        if (name != detail::BandWorkers::kThreadName) continue;
        ThreadState t;
        std::ifstream status(task.path() / "status");
        for (std::string line; std::getline(status, line);) {
            std::istringstream fields(line);
            std::string key;
            fields >> key;
            if (key == "State:") fields >> t.state;
            if (key == "voluntary_ctxt_switches:" || key == "nonvoluntary_ctxt_switches:") {
                long n = 0;
                fields >> n;
                t.switches += n;
            }
        }
        threads.push_back(t);
    }
    return threads;
}

// After a banded call the workers sleep on their condition variable: none runs,
// none wakes, until the next large view.
TEST(RescaleBands, WorkersSleepBetweenCalls) {
    if (!detail::BestKernels()) GTEST_SKIP() << "no vector kernels for this processor";
    std::mt19937 rng(5);
    const Sizes c{300, 200, 600, 400};
    const Bitmap source = testing::RandomImage(rng, c.sw, c.sh);
    InBands(source, c, FilterFor(Filter::Lanczos3), detail::kMaxBands);
    auto allAsleep = [] {
        const auto threads = BandWorkerThreads();
        return !threads.empty() && std::all_of(threads.begin(), threads.end(),
                                               [](const ThreadState& t) { return t.state == 'S'; });
    };
    ASSERT_TRUE(testing::WaitFor(allAsleep)) << testing::NeverCame("the workers to sleep");
    auto switches = [] {
        long n = 0;
        for (const ThreadState& t : BandWorkerThreads()) n += t.switches;
        return n;
    };
    const long before = switches();
    EXPECT_TRUE(testing::WatchThatNothingHappens(std::chrono::milliseconds(500), [&] {
        return switches() != before;
    })) << "a parked worker woke";
    // They still work when asked again.
    EXPECT_EQ(testing::Pixels(InBands(source, c, FilterFor(Filter::Lanczos3), detail::kMaxBands)),
              testing::Pixels(InBands(source, c, FilterFor(Filter::Lanczos3), 1)));
}
#endif

}  // namespace
}  // namespace vistrel
