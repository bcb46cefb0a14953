// libFuzzer target: the rescale with arbitrary sizes (0 to 300), filter rows and
// pixels. The only allowed outcomes are a written destination or the two
// documented failures; the sanitizers catch any read or write out of bounds.
// The vector path must also give the reference path's bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "resample/rescale.h"

using namespace vistrel;

namespace {

int Take(const std::uint8_t*& data, std::size_t& size, int limit) {
    if (size < 2) return 0;
    const int v = (data[0] | data[1] << 8) % (limit + 1);
    data += 2, size -= 2;
    return v;
}

Bitmap Fill(int w, int h, RowOrder order, const std::uint8_t* data, std::size_t size) {
    Bitmap image(w, h, PixelFormat::Bgr24, order, static_cast<int>(size % 5));
    std::size_t at = 0;
    for (int r = 0; r < h; ++r)
        for (int x = 0; x < 3 * w; ++x, ++at)
            image.ScanLine(r)[x] = size ? data[at % size] : static_cast<std::uint8_t>(at);
    return image;
}

bool Same(const Bitmap& a, const Bitmap& b) {
    for (int r = 0; r < a.Height(); ++r)
        if (std::memcmp(a.ScanLine(r), b.ScanLine(r), 3 * static_cast<std::size_t>(a.Width())))
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const int sw = Take(data, size, 300), sh = Take(data, size, 300);
    const int dw = Take(data, size, 300), dh = Take(data, size, 300);
    const int row = Take(data, size, kFilterCount - 1);
    const RowOrder order = Take(data, size, 1) ? RowOrder::BottomUp : RowOrder::TopDown;
    const FilterEntry& filter = kFilterTable[row];

    const bool tooSmall = sw < 1 || sh < 1;
    const bool empty = dw < 1 || dh < 1;
    const bool divides = (dw == 1 && sw > 1) || (dh == 1 && sh > 1);
    Bitmap results[2];
    const RescalePath paths[2] = {RescalePath::Reference, RescalePath::Automatic};
    for (int p = 0; p < 2; ++p) {
        Bitmap source = Fill(sw, sh, order, data, size);
        results[p] = Bitmap(dw, dh, PixelFormat::Bgr24, order);
        try {
            FilteredRescale(source, results[p], filter.kernel, filter.support, paths[p]);
            if (tooSmall || (divides && !empty)) std::abort();  // should have failed
        } catch (const DivisionByZeroError& e) {
            if (!divides || tooSmall || empty) std::abort();
            if (std::string(e.what()) != "Floating point division by zero") std::abort();
        } catch (const RescaleError& e) {
            if (!tooSmall || std::string(e.what()) != "Source bitmap too small") std::abort();
        }
    }
    if (!Same(results[0], results[1])) std::abort();
    return 0;
}
