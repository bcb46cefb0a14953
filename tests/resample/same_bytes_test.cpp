// The rescale gives the same bytes on every platform: its bytes, its tap lists
// and its kernels' values over a table of cases, each as a digest of what the
// build with the x87 unit gives. The x87 build, the x86-64 build forced onto the
// software extended type, the build with a 64-bit long double (which picks the
// software type by itself) and aarch64 (the software type, under qemu) are all
// held to them. A failure names the digest this build gave.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include <vector>

#include "core/bitmap.h"
#include "core/extended.h"
#include "resample/rescale.h"
#include "resample/tap_lists.h"

#ifdef VISTREL_EXPECT_SOFT_EXTENDED
static_assert(!vistrel::kExtendedIsNative,
              "a build whose long double is not the x87 type computes in the software type");
#endif

namespace vistrel {
namespace {

class Digest {
  public:
    void Add(std::uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            value_ ^= (v >> (8 * i)) & 0xFF;
            value_ *= 0x100000001B3u;
        }
    }
    void Add(float f) { Add(std::bit_cast<std::uint32_t>(f), 4); }
    std::uint64_t Value() const { return value_; }

  private:
    std::uint64_t value_ = 0xCBF29CE484222325u;  // FNV-1a
};

std::uint64_t DigestOf(const Bitmap& image) {
    Digest d;
    for (int r = 0; r < image.Height(); ++r)
        for (int x = 0; x < 3 * image.Width(); ++x) d.Add(image.ScanLine(r)[x], 1);
    return d.Value();
}

// Random bytes, a fifth of them 0 or 255 (where clamping happens), from the raw
// engine output: the same image with every standard library.
Bitmap Noise(int w, int h, std::uint32_t seed) {
    std::mt19937 rng(seed);
    Bitmap image(w, h);
    for (int r = 0; r < h; ++r)
        for (int x = 0; x < 3 * w; ++x) {
            const std::uint32_t v = rng();
            const std::uint32_t kind = v >> 24 & 0xF;
            image.ScanLine(r)[x] = static_cast<std::uint8_t>(kind < 2   ? 0
                                                             : kind < 3 ? 255
                                                                        : v & 0xFF);
        }
    return image;
}

// Black but for four columns of gray: a 640 x 360 image whose enlargement with
// the Mitchell filter changes thousands of bytes when the arithmetic is not the
// x87 format's.
Bitmap FourColumns() {
    Bitmap image(640, 360);
    const std::uint8_t values[] = {79, 129, 54, 198};
    for (int r = 0; r < 360; ++r)
        for (int c = 0; c < 4; ++c)
            for (int ch = 0; ch < 3; ++ch) image.ScanLine(r)[3 * (73 + c) + ch] = values[c];
    return image;
}

struct RescaleCase {
    const char* what;
    Filter filter;
    int sw, sh, dw, dh;
    std::uint64_t digest;
};

const RescaleCase kRescales[] = {
    {"four columns to full screen", Filter::Mitchell, 640, 360, 1920, 1080, 0x3e9b33c42eca0a55},
    {"magnifier view", Filter::Lanczos3, 168, 100, 507, 308, 0x891e689ad857cdd4},
    {"reduction to a quarter", Filter::Lanczos3, 960, 540, 240, 135, 0x7c06cb1c2681a42c},
    {"Box up", Filter::Box, 97, 61, 331, 203, 0x915a156233be7f6e},
    {"Box down", Filter::Box, 301, 199, 89, 53, 0x8ccbdce2537d2a31},
    {"Box mixed", Filter::Box, 53, 190, 200, 41, 0x20a76b8d5f6986bf},
    {"Triangle up", Filter::Triangle, 97, 61, 331, 203, 0xea8f2cd1dd693c12},
    {"Triangle down", Filter::Triangle, 301, 199, 89, 53, 0x1ad581a0b70ecaff},
    {"Triangle mixed", Filter::Triangle, 53, 190, 200, 41, 0xb3d9a3f340bd570e},
    {"Hermite up", Filter::Hermite, 97, 61, 331, 203, 0x77c6b030421cfd8a},
    {"Hermite down", Filter::Hermite, 301, 199, 89, 53, 0x7394b36a78a5aacf},
    {"Hermite mixed", Filter::Hermite, 53, 190, 200, 41, 0x679f6a37840edba8},
    {"Bell up", Filter::Bell, 97, 61, 331, 203, 0x7e1d1e6dc7d1edbe},
    {"Bell down", Filter::Bell, 301, 199, 89, 53, 0x2fcb3d5a31d23ddc},
    {"Bell mixed", Filter::Bell, 53, 190, 200, 41, 0xe82f4f3e7a11e5da},
    {"B-Spline up", Filter::BSpline, 97, 61, 331, 203, 0xb5f7ae0b6d8ee011},
    {"B-Spline down", Filter::BSpline, 301, 199, 89, 53, 0x5fafd6d4a3d68bd5},
    {"B-Spline mixed", Filter::BSpline, 53, 190, 200, 41, 0x65443b72acbc0ae4},
    {"Lanczos3 up", Filter::Lanczos3, 97, 61, 331, 203, 0xa81c00f86c70cac7},
    {"Lanczos3 down", Filter::Lanczos3, 301, 199, 89, 53, 0xdb0cb54bbeb06d7},
    {"Lanczos3 mixed", Filter::Lanczos3, 53, 190, 200, 41, 0xbf106972937a447},
    {"Mitchell up", Filter::Mitchell, 97, 61, 331, 203, 0xccc7f55dcb9528aa},
    {"Mitchell down", Filter::Mitchell, 301, 199, 89, 53, 0x5152fbde3685f687},
    {"Mitchell mixed", Filter::Mitchell, 53, 190, 200, 41, 0xb3b2010a9640d7ba},
};

TEST(SameBytes, Rescales) {
    std::vector<RescalePath> paths = {RescalePath::Reference};
    if (FastRescaleName()) paths.push_back(RescalePath::Fast);
    std::uint32_t seed = 1;
    for (const RescaleCase& c : kRescales) {
        const Bitmap source =
            c.filter == Filter::Mitchell && c.sw == 640 ? FourColumns() : Noise(c.sw, c.sh, ++seed);
        for (RescalePath path : paths) {
            Bitmap copy = source;
            Bitmap destination(c.dw, c.dh);
            FilteredRescale(copy, destination, FilterFor(c.filter).kernel,
                            FilterFor(c.filter).support, path);
            EXPECT_EQ(DigestOf(destination), c.digest)
                << c.what << (path == RescalePath::Fast ? " (fast)" : " (reference)")
                << ": this build gives 0x" << std::hex << DigestOf(destination);
        }
    }
}

// Every tap list of every filter between all sizes up to 48, and the magnifier's
// axes: source index, weight bits, count and exactness of each list.
TEST(SameBytes, TapLists) {
    std::vector<std::pair<int, int>> axes;
    for (int s = 1; s <= 48; ++s)
        for (int d = 1; d <= 48; ++d) axes.push_back({s, d});
    for (int view : {507, 308, 1920, 1080})
        for (int zoom : {2, 3, 4, 6, 8, 12, 18, 24}) axes.push_back({2 * (view / zoom), view});
    const std::uint64_t digests[kFilterCount] = {
        0x95ddb2bd027b3908, 0x72e3ca3183d9c068, 0xc62f2e27e522406a, 0x215befa71286cc28,
        0xb73ff014e1360462, 0xa1f9cd4e14ee55d,  0xe1094b5f7e11b818};
    for (int row = 0; row < kFilterCount; ++row) {
        Digest d;
        for (auto [s, dst] : axes) {
            const float factor = ScaleFactor(s, dst);
            d.Add(factor);
            if (factor == 0.0f) continue;  // one destination sample from several
            const TapLists lists =
                BuildTapLists(dst, s, factor, kFilterTable[row].kernel, kFilterTable[row].support);
            d.Add(static_cast<std::uint64_t>(lists.Capacity()), 4);
            for (int i = 0; i < lists.Size(); ++i) {
                d.Add(static_cast<std::uint64_t>(lists.Count(i)), 4);
                d.Add(lists.ExactInExtended(i), 1);
                for (int t = 0; t < lists.Count(i); ++t) {
                    d.Add(static_cast<std::uint64_t>(lists.List(i)[t].SourceIndex), 4);
                    d.Add(lists.List(i)[t].Weight);
                }
            }
        }
        EXPECT_EQ(d.Value(), digests[row])
            << kFilterTable[row].name << ": this build gives 0x" << std::hex << d.Value();
    }
}

// Each kernel over a sweep of floats of both signs across its support, the
// grids simple scale factors make, and every float near the joins of its pieces.
TEST(SameBytes, KernelValues) {
    std::vector<float> xs;
    const std::uint32_t to = std::bit_cast<std::uint32_t>(3.5f);
    for (std::uint32_t b = std::bit_cast<std::uint32_t>(1e-30f); b <= to; b += 9973) {
        xs.push_back(std::bit_cast<float>(b));
        xs.push_back(-std::bit_cast<float>(b));
    }
    for (int k = 0; k <= 3 * 1536; ++k) {
        xs.push_back(static_cast<float>(k) / 1536.0f);
        xs.push_back(static_cast<float>(k) / 1000.0f);
    }
    for (float join : {0.5f, 1.0f, 1.5f, 2.0f, 2.5f, 3.0f})
        for (int d = -2000; d <= 2000; ++d)
            xs.push_back(std::bit_cast<float>(std::bit_cast<std::uint32_t>(join) + d));
    const std::uint64_t digests[kFilterCount] = {
        0x24ae751234b8cc58, 0x58fcc7acd22efcf3, 0x1feafd0b1e7aef7b, 0x559a4f77d6aa4ccf,
        0xee8f99847e33dbca, 0x7450dd009a4c446d, 0x8c80b3bffa21eec5};
    for (int row = 0; row < kFilterCount; ++row) {
        Digest d;
        for (float x : xs) d.Add(kFilterTable[row].kernel(x));
        EXPECT_EQ(d.Value(), digests[row])
            << kFilterTable[row].name << ": this build gives 0x" << std::hex << d.Value();
    }
}

}  // namespace
}  // namespace vistrel
