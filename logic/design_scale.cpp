/*
 * Scales the designed layout numbers to a screen's pixels per inch through MulDiv, and derives the
 * resize layout from an outer size. Up to 120 ppi the offsets and outer sizes stay as designed;
 * above it each number is scaled on its own.
 */
#include "logic/design_scale.h"

#include <cstdint>
#include <limits>

namespace vistrel {

int MulDiv(int number, int numerator, int denominator) {
    if (denominator == 0) return -1;
    std::int64_t product = std::int64_t(number) * numerator;
    std::int64_t d = denominator;
    // A negative divisor passes its sign to the product, so the rounding below works with a
    // positive d only; e.g. MulDiv(5, 132, 120): 660 + 60 = 720, / 120 = 6, and -660 gives -6.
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
    // At or below the design ppi the designed offsets come back unscaled, never shrunk.
    if (ppi <= kDesignPpi) return o;
    for (int* v : {&o.viewPanelWidth, &o.viewPanelHeight, &o.viewWidth, &o.viewHeight,
                   &o.aboutButton, &o.positionReadout})
        *v = ScaleToPpi(*v, ppi);
    return o;
}

OuterSize DesignedOuterSize(int ppi) {
    if (ppi <= kDesignPpi) return {kDesignedOuterWidth, kDesignedOuterHeight};
    return {ScaleToPpi(kDesignedOuterWidth, ppi), ScaleToPpi(kDesignedOuterHeight, ppi)};
}

int MinimumOuterSize(int ppi) {
    return ppi <= kDesignPpi ? kMinimumOuterSize : ScaleToPpi(kMinimumOuterSize, ppi);
}

// Each step subtracts from the one before: at 544 by 429 with the designed offsets the view panel
// is 522 by 324, the view 507 by 308, the button at 515 and the read-out at 419.
ResizeLayout LayoutForOuterSize(int outerWidth, int outerHeight, const ResizeOffsets& o) {
    ResizeLayout l{};
    l.viewPanelWidth = outerWidth - o.viewPanelWidth;
    l.viewPanelHeight = outerHeight - o.viewPanelHeight;
    l.viewWidth = l.viewPanelWidth - o.viewWidth;
    l.viewHeight = l.viewPanelHeight - o.viewHeight;
    l.aboutButtonLeft = l.viewPanelWidth - o.aboutButton;
    l.positionReadoutLeft = l.aboutButtonLeft - o.positionReadout;
    return l;
}

}  // namespace vistrel
