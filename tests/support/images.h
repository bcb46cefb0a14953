// Expected pictures for the end-to-end tests, from the root window's pattern.
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/bitmap.h"
#include "core/geometry.h"
#include "tests/support/pattern.h"

namespace vistrel::e2e {

using testing::PatternArea;
using testing::PatternRgb;
using testing::Rgb;
using testing::SetRgb;

// Where the view's source lies, worked out here apart from the program: 2 (W div
// M) by 2 (H div M) pixels centred on the pointer, pushed inside the display,
// the near edges first, so the far edges win.
inline Rect ExpectedSource(Point pointer, int w, int h, int code, const Rect& display) {
    const int sw = 2 * (w / code), sh = 2 * (h / code);
    const int left = std::min(std::max(pointer.x - sw / 2, display.left), display.right - sw);
    const int top = std::min(std::max(pointer.y - sh / 2, display.top), display.bottom - sh);
    return {left, top, left + sw, top + sh};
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
