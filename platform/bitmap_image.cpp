#include "platform/bitmap_image.h"

namespace vistrel {

QImage BitmapAsImage(Bitmap& bitmap) {
    if (bitmap.Width() < 1 || bitmap.Height() < 1) return {};
    bitmap.SetPixelFormat(PixelFormat::pf24bit);
    return QImage(bitmap.ScanLine(0), bitmap.Width(), bitmap.Height(),
                  static_cast<qsizetype>(bitmap.Stride()), QImage::Format_BGR888);
}

const QImage BitmapAsImage(const Bitmap& bitmap) {
    if (bitmap.Width() < 1 || bitmap.Height() < 1 ||
        bitmap.GetPixelFormat() != PixelFormat::pf24bit)
        return {};
    return QImage(bitmap.ScanLine(0), bitmap.Width(), bitmap.Height(),
                  static_cast<qsizetype>(bitmap.Stride()), QImage::Format_BGR888);
}

}  // namespace vistrel
