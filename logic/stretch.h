// The plain zoom: every view pixel a copy of one source pixel.
#pragma once

#include "core/bitmap.h"

namespace vistrel {

// View pixel (i, j) becomes source pixel (i * sw div W, j * sh div H). Both images
// 24-bit; the source must have pixels.
void StretchNearest(const Bitmap& source, Bitmap& view);

}  // namespace vistrel
