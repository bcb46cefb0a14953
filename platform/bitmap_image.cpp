/*
 * Shows a bitmap's pixels to Qt, either as a QImage over the bitmap's own 24-bit blue-green-red
 * memory or as copies into 32-bit images. The writable view first switches the bitmap to that
 * format; the read-only view gives a null image when the bitmap is in another. Copies convert row
 * by row through one routine.
 */
#include "platform/bitmap_image.h"

#include <bit>
#include <cstring>

namespace vistrel {
namespace {

constexpr std::uint32_t kOpaque = 0xff000000u;

// Blue, green, red bytes to 0xffRRGGBB values. On little-endian machines four
// pixels are read as three whole words.
void RowToRgb32(const std::uint8_t* in, int bytesPerPixel, int width, std::uint32_t* out) {
    int x = 0;
    if constexpr (std::endian::native == std::endian::little) {
        // Runs only for 3-byte pixels and stops before a group of four would pass the row's end;
        // the remaining 0 to 3 pixels, and pixels of other sizes, take the byte loop below.
        for (; bytesPerPixel == 3 && x + 4 <= width; x += 4, in += 12) {
            std::uint32_t a, b, c;
            std::memcpy(&a, in, 4);
            std::memcpy(&b, in + 4, 4);
            std::memcpy(&c, in + 8, 4);
            out[x] = kOpaque | a;
            // Memory holds B0 G0 R0 B1 | G1 R1 B2 G2 | R2 B3 G3 R3; pixel 1 takes B1 from a's top
            // byte and G1, R1 from b's low bytes, and kOpaque overwrites whatever lands in the top
            // byte.
            out[x + 1] = kOpaque | a >> 24 | b << 8;
            out[x + 2] = kOpaque | b >> 16 | c << 16;
            out[x + 3] = kOpaque | c >> 8;
        }
    }
    for (; x < width; ++x, in += bytesPerPixel)
        out[x] = kOpaque | in[0] | in[1] << 8 | std::uint32_t(in[2]) << 16;
}

}  // namespace

QImage BitmapAsImage(Bitmap& bitmap) {
    // A bitmap without pixels never has ScanLine(0) asked for.
    if (bitmap.Width() < 1 || bitmap.Height() < 1) return {};
    bitmap.SetPixelFormat(PixelFormat::Bgr24);
    // Built over the bitmap's buffer with its stride, so padded rows are honoured and nothing is
    // copied.
    return QImage(bitmap.ScanLine(0), bitmap.Width(), bitmap.Height(),
                  static_cast<qsizetype>(bitmap.Stride()), QImage::Format_BGR888);
}

const QImage BitmapAsImage(const Bitmap& bitmap) {
    if (bitmap.Width() < 1 || bitmap.Height() < 1 || bitmap.GetPixelFormat() != PixelFormat::Bgr24)
        return {};
    return QImage(bitmap.ScanLine(0), bitmap.Width(), bitmap.Height(),
                  static_cast<qsizetype>(bitmap.Stride()), QImage::Format_BGR888);
}

void CopyIntoRgb32(const Bitmap& bitmap, const QRect& area, QImage& image) {
    const QSize size(bitmap.Width(), bitmap.Height());
    // Reallocated only when size or format differ, so pixels outside `area` keep what earlier
    // calls wrote.
    if (image.size() != size || image.format() != QImage::Format_RGB32)
        image = size.isEmpty() ? QImage() : QImage(size, QImage::Format_RGB32);
    if (!image.isNull()) CopyIntoRgb32At(bitmap, area, image, area.topLeft());
}

bool CopyIntoRgb32At(const Bitmap& bitmap, const QRect& area, QImage& image, QPoint to) {
    const QImage::Format f = image.format();
    if (f != QImage::Format_RGB32 && f != QImage::Format_ARGB32 &&
        f != QImage::Format_ARGB32_Premultiplied)
        return false;
    // The part inside the bitmap, then the part of that which lands inside the image.
    const QPoint shift = to - area.topLeft();
    // The image's rectangle is moved into bitmap coordinates: area (10, 10, 20, 20) sent to (0, 0)
    // gives shift (-10, -10), and the image is tested at (10, 10).
    const QRect part =
        area & QRect(0, 0, bitmap.Width(), bitmap.Height()) & image.rect().translated(-shift);
    // No overlap copies nothing, which still counts as success.
    if (part.isEmpty()) return true;
    const int bpp = bitmap.BytesPerPixel();
    for (int y = part.top(); y <= part.bottom(); ++y)
        RowToRgb32(bitmap.ScanLine(y) + bpp * part.left(), bpp, part.width(),
                   reinterpret_cast<std::uint32_t*>(image.scanLine(y + shift.y())) + part.left() +
                       shift.x());
    return true;
}

}  // namespace vistrel
