// The main window was designed at 120 pixels per inch and rescales as it loads:
// its font and its controls' places follow the screen's pixels per inch, each
// number rounded on its own. The window's outer bounds are never rescaled.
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

ResizeLayout LayoutForOuterSize(int outerWidth, int outerHeight, const ResizeOffsets& offsets);

}  // namespace vistrel
