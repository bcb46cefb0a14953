// The main window was designed at 120 pixels per inch and rescales as it loads:
// its font and its controls' places follow the screen's pixels per inch, each
// number rounded on its own. Stored outer bounds are never rescaled; above 120
// ppi (a font DPI forced without Qt's scaling) the designed outer size and the
// least one grow with the controls.
#pragma once

#include "logic/window_layout.h"

namespace vistrel {

// The pixels per inch the window was designed at.
inline constexpr int kDesignPpi = 120;

// number * numerator / denominator, rounded half away from zero, in 64 bits;
// -1 for a zero denominator or a result beyond 32 bits.
int MulDiv(int number, int numerator, int denominator);

// A designed number at `ppi`.
inline int ScaleToPpi(int designed, int ppi) {
    return MulDiv(designed, ppi, kDesignPpi);
}
// A control's designed place at `ppi`: each of the four numbers scaled alone.
Place ScalePlace(const Place& designed, int ppi);

// The offsets that LayoutForOuterSize takes from the outer size. They stand as
// designed up to 120 ppi; above it they grow with the controls, which would
// otherwise cover the view.
struct ResizeOffsets {
    int viewPanelWidth = 22, viewPanelHeight = 105;
    int viewWidth = 15, viewHeight = 16;
    int aboutButton = 7, positionReadout = 96;
    bool operator==(const ResizeOffsets&) const = default;
};
ResizeOffsets OffsetsForPpi(int ppi);

// The outer size a first start opens with (the stored default) and the least
// outer size, as designed. Up to 120 ppi they stand; above it they grow by
// ppi/120 like the controls, so that the controls stay inside the window and
// the view keeps its designed share of it.
inline constexpr int kDesignedOuterWidth = 544, kDesignedOuterHeight = 429;
struct OuterSize {
    int width = 0, height = 0;
    bool operator==(const OuterSize&) const = default;
};
OuterSize DesignedOuterSize(int ppi);
int MinimumOuterSize(int ppi);

// Where the controls that follow the outer size go; the offsets default to the
// designed ones, which each step adds in pixels as they stand.
ResizeLayout LayoutForOuterSize(int outerWidth, int outerHeight,
                                const ResizeOffsets& offsets = ResizeOffsets{});

}  // namespace vistrel
