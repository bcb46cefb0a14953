/*
 * Computes a pass's source rectangle and marker place from the pointer, view size and zoom code,
 * and picks the display under the pointer. A marker place off the centre comes from an
 * extended-precision ratio rounded half to even.
 */
#include "logic/pass_geometry.h"

#include <algorithm>
#include <cmath>

#include "core/extended.h"

namespace vistrel {
namespace {

// offset / size * extent at extended precision, rounded half to even: the same
// marker place on every processor.
int ScaledRound(int offset, int size, int extent) {
    const Extended q = Extended(offset) / Extended(size);
    return static_cast<int>(NearestInt64(q * Extended(extent)));
}

}  // namespace

PassGeometry ComputePassGeometry(Point pointer, int viewWidth, int viewHeight, int zoomCode,
                                 const Rect& display) {
    const int x = pointer.x, y = pointer.y, w = viewWidth, h = viewHeight;
    int mx = w / 2, my = h / 2;
    // Half the source in each direction: a 506 by 305 view at code 6 reads 168 by 100 pixels,
    // centred on the pointer.
    const int hw = w / zoomCode, hh = h / zoomCode;
    int left = x - hw, top = y - hh;
    const int sw = 2 * hw, sh = 2 * hh;

    if (left < display.left) {
        left = display.left;
        // Near the left edge, the marker sits at the pointer's share of the source width across
        // the view, and at least at pixel 1.
        if (sw > 0) mx = std::max(1, ScaledRound(x - left, sw, w));
    }
    if (top < display.top) {
        top = display.top;
        if (sh > 0) my = std::max(1, ScaledRound(y - top, sh, h));
    }
    if (display.right < left + sw) {
        left = display.right - sw;
        if (sw > 0) mx = ScaledRound(x - left, sw, w);
    }
    if (display.bottom < top + sh) {
        top = display.bottom - sh;
        if (sh > 0) my = ScaledRound(y - top, sh, h);
    }
    return {{left, top, left + sw, top + sh}, {mx, my}};
}

Rect DisplayUnderPointer(Point pointer, const std::vector<Rect>& displays) {
    for (const Rect& d : displays)
        if (d.Contains(pointer)) return d;
    // With no displays at all, an empty rectangle.
    return displays.empty() ? Rect{} : displays.front();
}

}  // namespace vistrel
