// The main window was designed at 120 pixels per inch and rescales as it loads:
// its font and its controls' places follow the screen's pixels per inch, each
// number rounded on its own. The window's outer bounds are never rescaled.
#pragma once

#include <cstdint>

#include "core/geometry.h"
#include "mag/logic/form_layout.h"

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
    int panel1Width = 22, panel1Height = 105;
    int image1Width = 15, image1Height = 16;
    int button1 = 7, xyLabel = 96;
    bool operator==(const ResizeOffsets&) const = default;
};
ResizeOffsets OffsetsForPpi(int ppi);

ResizeLayout LayoutForOuterSize(int outerWidth, int outerHeight, const ResizeOffsets& offsets);

// Where the window opens when nothing is stored: the designed bounds `wanted`
// unless they reach beyond `area` (the primary monitor's free area). Then the
// size is kept where it fits, else shrunk to the area but never below `minimum`,
// and the window moved inside the area (its left and top edges stay visible
// when even the minimum does not fit).
Rect FitInside(const Rect& wanted, const Rect& area, int minimum);

}  // namespace vistrel
