// The copy into a window's pixel format gives what Qt's own conversion gives.
#include <gtest/gtest.h>

#include <random>

#include "platform/bitmap_image.h"

namespace vistrel {
namespace {

Bitmap RandomBitmap(int w, int h, PixelFormat format, std::mt19937& random) {
    Bitmap b(w, h, format);
    for (int y = 0; y < h; ++y)
        for (int i = 0; i < w * b.BytesPerPixel(); ++i) b.ScanLine(y)[i] = std::uint8_t(random());
    return b;
}

// Qt's conversion of the same pixels: the picture as shown so far.
QImage QtConverted(const Bitmap& b) {
    Bitmap copy = b;
    return BitmapAsImage(copy).convertToFormat(QImage::Format_RGB32);
}

// The stored value, alpha byte included (QImage::pixel() reports it as 0xff).
std::uint32_t Raw(const QImage& image, int x, int y) {
    return reinterpret_cast<const std::uint32_t*>(image.constScanLine(y))[x];
}

TEST(CopyIntoRgb32, EqualsQtsConversionInsideTheAreaAndLeavesTheRest) {
    std::mt19937 random(7);
    const QRect areas[] = {{0, 0, 100, 100}, {1, 1, 3, 2}, {2, 0, 5, 1}, {-4, -4, 6, 6}};
    for (const PixelFormat format : {PixelFormat::Bgr24, PixelFormat::Bgr32})
        for (int w = 1; w <= 9; ++w)  // every way a row ends after groups of four
            for (const QRect& area : areas) {
                SCOPED_TRACE(testing::Message()
                             << "width " << w << ", 32-bit " << (format == PixelFormat::Bgr32)
                             << ", area " << area.x() << "," << area.y() << " " << area.width()
                             << "x" << area.height());
                const Bitmap b = RandomBitmap(w, 3, format, random);
                QImage image(w, 3, QImage::Format_RGB32);
                image.fill(0xff123456u);
                CopyIntoRgb32(b, area, image);
                const QImage expected = QtConverted(b);
                ASSERT_EQ(image.size(), expected.size());
                for (int y = 0; y < 3; ++y)
                    for (int x = 0; x < w; ++x)
                        ASSERT_EQ(Raw(image, x, y),
                                  area.contains(x, y) ? Raw(expected, x, y) : 0xff123456u)
                            << x << "," << y;
            }
}

TEST(CopyIntoRgb32, TakesTheBitmapsSizeAndFormat) {
    std::mt19937 random(8);
    const Bitmap b = RandomBitmap(5, 4, PixelFormat::Bgr24, random);
    QImage image(2, 2, QImage::Format_BGR888);
    CopyIntoRgb32(b, {0, 0, 5, 4}, image);
    EXPECT_EQ(image.size(), QSize(5, 4));
    EXPECT_EQ(image.format(), QImage::Format_RGB32);
    EXPECT_EQ(image, QtConverted(b));
    CopyIntoRgb32(Bitmap(), {0, 0, 5, 4}, image);
    EXPECT_TRUE(image.isNull());
}

// Into a larger image at an offset (a window's backing store): the area lands at
// `to`, clipped to both pictures; every other pixel is left alone.
TEST(CopyIntoRgb32At, PlacesTheAreaClippedToBothPictures) {
    std::mt19937 random(9);
    const Bitmap b = RandomBitmap(7, 5, PixelFormat::Bgr24, random);
    const QImage expected = QtConverted(b);
    struct Case {
        QRect area;
        QPoint to;
    };
    const Case cases[] = {
        {{0, 0, 7, 5}, {3, 2}},    // all of it, inside
        {{2, 1, 3, 3}, {0, 0}},    // a part, to the corner
        {{0, 0, 7, 5}, {9, 4}},    // past the right and bottom edges
        {{0, 0, 7, 5}, {-3, -2}},  // past the left and top edges
        {{-2, -1, 6, 4}, {1, 1}},  // an area reaching outside the bitmap
        {{0, 0, 7, 5}, {20, 20}},  // wholly outside the image
    };
    for (const QImage::Format format :
         {QImage::Format_RGB32, QImage::Format_ARGB32, QImage::Format_ARGB32_Premultiplied})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << "format " << format << ", to " << c.to.x() << "," << c.to.y()
                         << ", area " << c.area.x() << "," << c.area.y());
            QImage image(12, 8, format);
            image.fill(0xff123456u);
            ASSERT_TRUE(CopyIntoRgb32At(b, c.area, image, c.to));
            const QPoint shift = c.to - c.area.topLeft();
            const QRect source = c.area & QRect(0, 0, 7, 5);
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 12; ++x) {
                    const QPoint from = QPoint(x, y) - shift;
                    ASSERT_EQ(Raw(image, x, y), source.contains(from)
                                                    ? Raw(expected, from.x(), from.y())
                                                    : 0xff123456u)
                        << x << "," << y;
                }
        }
    // A picture of another layout is not written into.
    QImage other(12, 8, QImage::Format_RGB888);
    other.fill(Qt::red);
    const QImage before = other;
    EXPECT_FALSE(CopyIntoRgb32At(b, {0, 0, 7, 5}, other, {0, 0}));
    EXPECT_EQ(other, before);
}

}  // namespace
}  // namespace vistrel
