/*
 * Rescales through a vector implementation chosen once per process, or through the scalar
 * reference passes. FilteredRescale checks the sizes, picks the path and puts both images in
 * 24-bit BGR. It then builds tap lists: one per destination column and one per destination row.
 * The reference path filters each source row into a work image, then each work column into the
 * destination, forming every byte with FilterByte.
 */
#include "resample/rescale.h"

#include "resample/fast_rescale.h"
#include "resample/scalar_sum.h"
#include "resample/tap_lists.h"

namespace vistrel {
namespace {

using detail::FilterByte;

// Work pixel i of row k sums list i's taps over source pixels j of that row, channel by channel;
// channel ch of pixel j sits at byte 3 * j + ch.
void ReferenceHorizontal(const Bitmap& source, Bitmap& work, const TapLists& lists) {
    for (int k = 0; k < source.Height(); ++k) {
        const std::uint8_t* in = source.ScanLine(k);
        std::uint8_t* out = work.ScanLine(k);
        for (int i = 0; i < work.Width(); ++i) {
            const Tap* taps = lists.List(i);
            for (int ch = 0; ch < 3; ++ch)
                out[3 * i + ch] = FilterByte(taps, lists.Count(i), lists.ExactInExtended(i),
                                             [&](int j, int) { return in[3 * j + ch]; });
        }
    }
}

// Byte x of destination row i sums list i's taps down work column x, reading work row j at x + j *
// ws.
void ReferenceVertical(const Bitmap& work, Bitmap& destination, const TapLists& lists) {
    // Rows are reached by stride from row 0, so a one-row work image works too.
    const std::uint8_t* w0 = work.ScanLine(0);
    const std::ptrdiff_t ws = work.Stride();
    std::uint8_t* d0 = destination.ScanLine(0);
    const std::ptrdiff_t ds = destination.Stride();
    for (int i = 0; i < destination.Height(); ++i) {
        const Tap* taps = lists.List(i);
        for (int x = 0; x < 3 * destination.Width(); ++x)
            d0[x + i * ds] = FilterByte(taps, lists.Count(i), lists.ExactInExtended(i),
                                        [&](int j, int) { return w0[x + j * ws]; });
    }
}

}  // namespace

const char* FastRescaleName() {
    const simd::Kernels* kernels = detail::BestKernels();
    return kernels ? kernels->name : nullptr;
}

void FilteredRescale(Bitmap& source, Bitmap& destination, FilterKernel kernel, float support,
                     RescalePath path) {
    const int dw = destination.Width(), dh = destination.Height();
    const int sw = source.Width(), sh = source.Height();
    if (sw < 1 || sh < 1) throw RescaleError("Source bitmap too small");
    if (dw < 1 || dh < 1) return;  // nothing to write

    const simd::Kernels* kernels = nullptr;
    if (path != RescalePath::Reference) {
        // Set on the first call that wants a vector path; later calls reuse it.
        static const simd::Kernels* const best = detail::BestKernels();
        kernels = best;
        // Automatic with no vector implementation leaves kernels null and falls through to the
        // reference passes.
        if (!kernels && path == RescalePath::Fast)
            throw RescaleError("This processor has no vector rescale");
    }

    const float fx = ScaleFactor(sw, dw);
    const float fy = ScaleFactor(sh, dh);
    source.SetPixelFormat(PixelFormat::Bgr24);
    destination.SetPixelFormat(PixelFormat::Bgr24);

    if (kernels) {
        const auto horizontal = CachedTapLists(dw, sw, fx, kernel, support);
        const auto vertical = CachedTapLists(dh, sh, fy, kernel, support);
        detail::FastPasses(source, destination, *horizontal, *vertical, *kernels);
        return;
    }

    // As wide as the destination and as high as the source: the horizontal pass's output and the
    // vertical pass's input.
    Bitmap work(dw, sh);
    {
        const auto horizontal = CachedTapLists(dw, sw, fx, kernel, support);
        ReferenceHorizontal(source, work, *horizontal);
    }
    const auto vertical = CachedTapLists(dh, sh, fy, kernel, support);
    ReferenceVertical(work, destination, *vertical);
}

}  // namespace vistrel
