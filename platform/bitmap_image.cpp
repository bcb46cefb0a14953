#include "platform/bitmap_image.h"

#include <bit>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace vistrel {
namespace {

constexpr std::uint32_t kOpaque = 0xff000000u;

#if defined(__x86_64__)
// Four pixels a step: their twelve bytes spread over four words by one shuffle.
// Each step loads sixteen bytes, so it stops while sixteen remain in the row.
__attribute__((target("ssse3"))) int RowToRgb32Ssse3(const std::uint8_t* in, int width,
                                                     std::uint32_t* out) {
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(kOpaque));
    int x = 0;
    for (; x + 6 <= width; x += 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 3 * x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x),
                         _mm_or_si128(_mm_shuffle_epi8(p, spread), opaque));
    }
    return x;
}

bool HasSsse3() {
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("ssse3") != 0;
    }();
    return has;
}
#endif

// Blue, green, red bytes to 0xffRRGGBB values. On little-endian machines four
// pixels are read as three whole words.
void RowToRgb32(const std::uint8_t* in, int bytesPerPixel, int width, std::uint32_t* out) {
    int x = 0;
#if defined(__x86_64__)
    if (bytesPerPixel == 3 && HasSsse3()) {
        x = RowToRgb32Ssse3(in, width, out);
        in += 3 * x;
    }
#endif
    if constexpr (std::endian::native == std::endian::little) {
        for (; bytesPerPixel == 3 && x + 4 <= width; x += 4, in += 12) {
            std::uint32_t a, b, c;
            std::memcpy(&a, in, 4);
            std::memcpy(&b, in + 4, 4);
            std::memcpy(&c, in + 8, 4);
            out[x] = kOpaque | a;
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

void CopyIntoRgb32(const Bitmap& bitmap, const QRect& area, QImage& image) {
    const QSize size(bitmap.Width(), bitmap.Height());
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
    const QRect part =
        area & QRect(0, 0, bitmap.Width(), bitmap.Height()) & image.rect().translated(-shift);
    if (part.isEmpty()) return true;
    const int bpp = bitmap.BytesPerPixel();
    for (int y = part.top(); y <= part.bottom(); ++y)
        RowToRgb32(bitmap.ScanLine(y) + bpp * part.left(), bpp, part.width(),
                   reinterpret_cast<std::uint32_t*>(image.scanLine(y + shift.y())) + part.left() +
                       shift.x());
    return true;
}

}  // namespace vistrel
