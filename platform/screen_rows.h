// X11, Windows and Qt's RGB32 images all hand over the screen as rows of 32-bit
// pixels: blue, green, red and an unused byte, in memory order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/bitmap.h"

namespace vistrel {

// Copies `width` x `height` such pixels, their rows `stride` bytes apart, into
// the 24-bit `image` with the block's top-left corner at (left, top).
inline void CopyScreenRows(const std::uint8_t* from, std::ptrdiff_t stride, int width, int height,
                           Bitmap& image, int left, int top) {
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* in = from + y * stride;
        std::uint8_t* out = image.ScanLine(top + y) + 3 * left;
        for (int x = 0; x < width; ++x) std::memcpy(out + 3 * x, in + 4 * x, 3);
    }
}

}  // namespace vistrel
