/*
 * Scales the window's designed numbers to a screen's pixels per inch and derives control sizes
 * from the window's outer size. MulDiv does the rounding in 64 bits, and ScaleToPpi, ScalePlace
 * and OffsetsForPpi all pass through it. LayoutForOuterSize subtracts the offsets in a chain, and
 * FitInside pulls a rectangle back into an area.
 */
#include "mag/logic/design_scale.h"

#include <algorithm>
#include <limits>

namespace vistrel {

int MulDiv(int number, int numerator, int denominator) {
    if (denominator == 0) return -1;
    std::int64_t product = std::int64_t(number) * numerator;
    std::int64_t d = denominator;
    // The sign moves onto the product so that the rounding below only ever divides by a positive
    // divisor; for example, MulDiv(7, 144, 120) gives (1008 + 60) / 120 = 8.
    if (d < 0) product = -product, d = -d;
    // Half away from zero: add half the divisor to the magnitude before dividing.
    const std::int64_t q = product >= 0 ? (product + d / 2) / d : -((-product + d / 2) / d);
    if (q > std::numeric_limits<int>::max() || q < std::numeric_limits<int>::min()) return -1;
    return static_cast<int>(q);
}

Place ScalePlace(const Place& designed, int ppi) {
    return {ScaleToPpi(designed.left, ppi), ScaleToPpi(designed.top, ppi),
            ScaleToPpi(designed.width, ppi), ScaleToPpi(designed.height, ppi)};
}

ResizeOffsets OffsetsForPpi(int ppi) {
    ResizeOffsets o;
    // At or below the design density the offsets stay as designed and never shrink.
    if (ppi <= kDesignPpi) return o;
    for (int* v :
         {&o.panel1Width, &o.panel1Height, &o.image1Width, &o.image1Height, &o.button1, &o.xyLabel})
        *v = ScaleToPpi(*v, ppi);
    return o;
}

ResizeLayout LayoutForOuterSize(int outerWidth, int outerHeight, const ResizeOffsets& o) {
    ResizeLayout l{};
    l.panel1Width = outerWidth - o.panel1Width;
    l.panel1Height = outerHeight - o.panel1Height;
    // Each value builds on the one before it; for an outer width of 544 that gives a Panel1 width
    // of 522, an Image1 width of 507, Button1 at 515 and the position label at 419.
    l.image1Width = l.panel1Width - o.image1Width;
    l.image1Height = l.panel1Height - o.image1Height;
    l.button1Left = l.panel1Width - o.button1;
    l.xyLabelLeft = l.button1Left - o.xyLabel;
    return l;
}

Rect FitInside(const Rect& wanted, const Rect& area, int minimum) {
    if (area.Empty() || (wanted.left >= area.left && wanted.top >= area.top &&
                         wanted.right <= area.right && wanted.bottom <= area.bottom))
        return wanted;
    // With wanted {338,138,882,567} and area {0,0,800,600}, the width stays 544, left becomes
    // min(338, 256) = 256 and top stays 138.
    const int w = std::max(std::min(wanted.Width(), area.Width()), minimum);
    const int h = std::max(std::min(wanted.Height(), area.Height()), minimum);
    // Pulled back over the far edges first, then over the near ones, which win.
    const int left = std::max(std::min(wanted.left, area.right - w), area.left);
    const int top = std::max(std::min(wanted.top, area.bottom - h), area.top);
    return {left, top, left + w, top + h};
}

}  // namespace vistrel
