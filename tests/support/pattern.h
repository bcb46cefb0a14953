// The tests' position-encoding pattern and the decoding of test pictures. Every
// pixel (x, y) of the pattern names its own position: red x mod 256, green
// y mod 256, blue the high bits of both. Colours here are 0xRRGGBB.
#pragma once

#include <cstdint>

#include "core/bitmap.h"
#include "core/geometry.h"

namespace vistrel::testing {

constexpr std::uint32_t PatternRgb(int x, int y) {
    const std::uint32_t r = x & 0xff, g = y & 0xff, b = ((x >> 8) & 0xf) | ((y >> 8) & 0xf) << 4;
    return r << 16 | g << 8 | b;
}

// A pixel of a 24-bit picture (blue, green, red in memory).
inline std::uint32_t Rgb(const Bitmap& image, int x, int y) {
    const std::uint8_t* p = image.ScanLine(y) + 3 * x;
    return p[2] << 16 | p[1] << 8 | p[0];
}

inline void SetRgb(Bitmap& image, int x, int y, std::uint32_t c) {
    std::uint8_t* p = image.ScanLine(y) + 3 * x;
    p[0] = c & 0xff, p[1] = (c >> 8) & 0xff, p[2] = c >> 16;
}

// A colour value as the screen services give it (red in the low byte) and back.
constexpr std::uint32_t RgbOfColourValue(std::uint32_t c) {
    return (c & 0xff) << 16 | (c & 0xff00) | (c >> 16 & 0xff);
}
constexpr std::uint32_t ColourValueOfRgb(std::uint32_t rgb) {
    return RgbOfColourValue(rgb);
}

// The pattern over an area of the screen.
inline Bitmap PatternArea(const Rect& area) {
    Bitmap image(area.Width(), area.Height());
    for (int y = 0; y < area.Height(); ++y)
        for (int x = 0; x < area.Width(); ++x)
            SetRgb(image, x, y, PatternRgb(area.left + x, area.top + y));
    return image;
}

}  // namespace vistrel::testing
