// rescale IN.ppm OUT.ppm WIDTH HEIGHT [--filter ROW] [--repeat N] [--reference]
// Rescales a binary PPM with one row of the filter table (default: Lanczos3).
// With --repeat N the rescale runs N times and the last line printed is the
// median time of the rescale call alone, in milliseconds.
// WIDTH and HEIGHT are 1 or more, within the sizes ReadPpm reads, so that the
// output can be rescaled again. OUT.ppm is replaced all or nothing.
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "resample/rescale.h"
#include "tools/ppm.h"

namespace {

// Every run keeps its time for the median: this bounds that memory (8 MB).
constexpr int kMaxRepeat = 1000000;

bool ParseInt(const char* text, int& value) {
    const char* end = text + std::strlen(text);
    auto [ptr, ec] = std::from_chars(text, end, value);
    return ec == std::errc() && ptr == end;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: rescale IN.ppm OUT.ppm WIDTH HEIGHT [--filter ROW] [--repeat N] "
                 "[--reference]\n  ROW: 0 Box, 1 Triangle, 2 Hermite, 3 Bell, 4 B-Spline, "
                 "5 Lanczos3 (default), 6 Mitchell\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace vistrel;
    if (argc < 5) return Usage();
    int width = 0, height = 0, row = static_cast<int>(Filter::Lanczos3), repeat = 0;
    RescalePath path = RescalePath::Automatic;
    if (!ParseInt(argv[3], width) || !ParseInt(argv[4], height) || width < 1 || height < 1) {
        // An image without pixels could not be rescaled again: the rescale refuses
        // such a source.
        std::fprintf(stderr, "rescale: WIDTH and HEIGHT must be whole numbers, 1 or more\n");
        return 2;
    }
    if (width > kMaxPpmSide || height > kMaxPpmSide ||
        static_cast<long long>(width) * height > kMaxPpmPixels) {
        std::fprintf(stderr,
                     "rescale: output of %d x %d is too large (at most %d on a side and %lld "
                     "pixels)\n",
                     width, height, kMaxPpmSide, kMaxPpmPixels);
        return 2;
    }
    for (int a = 5; a < argc; ++a) {
        const std::string opt = argv[a];
        if (opt == "--reference") {
            path = RescalePath::Reference;
        } else if ((opt == "--filter" || opt == "--repeat") && a + 1 < argc) {
            int& target = opt == "--filter" ? row : repeat;
            if (!ParseInt(argv[++a], target)) return Usage();
        } else {
            return Usage();
        }
    }
    if (row < 0 || row >= kFilterCount) {
        std::fprintf(stderr, "rescale: filter row must be 0 to %d\n", kFilterCount - 1);
        return 2;
    }
    if (repeat < 0 || repeat > kMaxRepeat) {
        std::fprintf(stderr, "rescale: --repeat must be 0 to %d\n", kMaxRepeat);
        return 2;
    }

    try {
        Bitmap source = ReadPpm(argv[1]);
        Bitmap destination(width, height);
        const FilterEntry& filter = kFilterTable[row];
        std::vector<double> ms;
        ms.reserve(static_cast<std::size_t>(std::max(1, repeat)));
        for (int n = 0; n < std::max(1, repeat); ++n) {
            const auto start = std::chrono::steady_clock::now();
            FilteredRescale(source, destination, filter.kernel, filter.support, path);
            const auto stop = std::chrono::steady_clock::now();
            ms.push_back(std::chrono::duration<double, std::milli>(stop - start).count());
        }
        WritePpm(argv[2], destination);
        if (repeat > 0) {
            std::nth_element(ms.begin(), ms.begin() + ms.size() / 2, ms.end());
            std::printf("%s %d runs, median %.4f ms\n", filter.name, repeat, ms[ms.size() / 2]);
        }
    } catch (const std::bad_alloc&) {
        // The source is in memory by now (ReadPpm reports its own sizes): what did
        // not fit is the output, the rescale's work for it, or the output file's bytes.
        std::fprintf(stderr, "rescale: output of %d x %d is too large for the memory available\n",
                     width, height);
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "rescale: %s\n", e.what());
        return 1;
    }
    return 0;
}
