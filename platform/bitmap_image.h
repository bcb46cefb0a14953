// A bitmap's pixels seen as a QImage, without copying: valid while the bitmap
// keeps its size. A null image for a bitmap without pixels.
#pragma once

#include <QImage>
#include <QRect>

#include "core/bitmap.h"

namespace vistrel {

QImage BitmapAsImage(Bitmap& bitmap);              // writable: painting goes into the bitmap
const QImage BitmapAsImage(const Bitmap& bitmap);  // read-only

// Copies the bitmap's pixels within `area` (clipped to the bitmap) into `image`,
// which is made the bitmap's size in QImage::Format_RGB32: the format a window's
// backing store takes as it is, where a 24-bit picture would be converted there
// by Qt's slower general path. Pixels outside `area` are left as they were.
void CopyIntoRgb32(const Bitmap& bitmap, const QRect& area, QImage& image);

// Copies the bitmap's pixels within `area` into `image`, a 32-bit image of its own
// size (RGB32, ARGB32 or premultiplied ARGB32: an opaque pixel has the same bytes
// in all three), with the area's top-left corner at `to`. What falls outside the
// bitmap or the image is left out. False, copying nothing, for any other format.
bool CopyIntoRgb32At(const Bitmap& bitmap, const QRect& area, QImage& image, QPoint to);

}  // namespace vistrel
