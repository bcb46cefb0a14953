// A bitmap's pixels seen as a QImage, without copying: valid while the bitmap
// keeps its size. A null image for a bitmap without pixels.
#pragma once

#include <QImage>

#include "core/bitmap.h"

namespace vistrel {

QImage BitmapAsImage(Bitmap& bitmap);              // writable: painting goes into the bitmap
const QImage BitmapAsImage(const Bitmap& bitmap);  // read-only

}  // namespace vistrel
