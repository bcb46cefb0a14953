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
    if (width < 1) return;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* in = from + y * stride;
        std::uint8_t* out = image.ScanLine(top + y) + 3 * left;
        // Each pixel stored whole, four bytes at once, its unused byte overwritten
        // by the next pixel; the last one in three, so nothing past the block moves.
        for (int x = 0; x < width - 1; ++x) std::memcpy(out + 3 * x, in + 4 * x, 4);
        std::memcpy(out + 3 * (width - 1), in + 4 * (width - 1), 3);
    }
}

}  // namespace vistrel
