// Expected pictures for the end-to-end tests, from the root window's pattern.
#pragma once

#include <cstdio>
#include <string>

#include "core/bitmap.h"
#include "core/geometry.h"
#include "tests/e2e/x_session.h"

namespace vistrel::e2e {

inline std::uint32_t Rgb(const Bitmap& image, int x, int y) {
    const std::uint8_t* p = image.ScanLine(y) + 3 * x;
    return p[2] << 16 | p[1] << 8 | p[0];
}

inline void SetRgb(Bitmap& image, int x, int y, std::uint32_t c) {
    std::uint8_t* p = image.ScanLine(y) + 3 * x;
    p[0] = c & 0xff, p[1] = (c >> 8) & 0xff, p[2] = c >> 16;
}

// The screen as the pattern paints it (no windows), for an area of it.
inline Bitmap PatternArea(const Rect& area) {
    Bitmap image(area.Width(), area.Height());
    for (int y = 0; y < area.Height(); ++y)
        for (int x = 0; x < area.Width(); ++x)
            SetRgb(image, x, y, PatternRgb(area.left + x, area.top + y));
    return image;
}

// The plain zoom of `source` to w x h: view pixel (i, j) shows source pixel
// (i * sw div w, j * sh div h).
inline Bitmap PlainExpected(const Rect& source, int w, int h) {
    Bitmap expected(w, h);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            SetRgb(expected, i, j,
                   PatternRgb(source.left + i * source.Width() / w,
                              source.top + j * source.Height() / h));
    return expected;
}

// Counts pixels that differ, describing the first; sizes must agree.
inline int Mismatches(const Bitmap& got, const Bitmap& expected, std::string* first) {
    if (got.Width() != expected.Width() || got.Height() != expected.Height()) {
        *first = "size " + std::to_string(got.Width()) + "x" + std::to_string(got.Height()) +
                 ", want " + std::to_string(expected.Width()) + "x" +
                 std::to_string(expected.Height());
        return -1;
    }
    int bad = 0;
    for (int y = 0; y < got.Height(); ++y)
        for (int x = 0; x < got.Width(); ++x)
            if (Rgb(got, x, y) != Rgb(expected, x, y) && bad++ == 0) {
                char text[96];
                std::snprintf(text, sizeof text, "(%d, %d): got %06x, want %06x", x, y,
                              Rgb(got, x, y), Rgb(expected, x, y));
                *first = text;
            }
    return bad;
}

}  // namespace vistrel::e2e
