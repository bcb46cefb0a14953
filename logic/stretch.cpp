/*
 * Nearest-neighbour stretch of a 24-bit source into the view. Column offsets are computed once,
 * and a row that repeats the previous source row is copied whole.
 */
#include "logic/stretch.h"

#include <cstring>
#include <vector>

namespace vistrel {

void StretchNearest(const Bitmap& source, Bitmap& view) {
    const int sw = source.Width(), sh = source.Height();
    const int w = view.Width(), h = view.Height();
    // An empty image on either side leaves the view untouched.
    if (sw < 1 || sh < 1 || w < 1 || h < 1) return;
    std::vector<int> columnOffset(w);
    for (int i = 0; i < w; ++i)
        columnOffset[i] = 3 * static_cast<int>(static_cast<long long>(i) * sw / w);
    int previous = -1;
    for (int j = 0; j < h; ++j) {
        const int sy = static_cast<int>(static_cast<long long>(j) * sh / h);
        std::uint8_t* out = view.ScanLine(j);
        if (sy == previous) {  // the same source row: copy the row just made
            std::memcpy(out, view.ScanLine(j - 1), 3 * static_cast<std::size_t>(w));
            continue;
        }
        const std::uint8_t* in = source.ScanLine(sy);
        for (int i = 0; i < w; ++i) std::memcpy(out + 3 * i, in + columnOffset[i], 3);
        previous = sy;
    }
}

}  // namespace vistrel
