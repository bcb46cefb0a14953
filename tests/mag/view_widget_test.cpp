// The view paints its bitmap one to one, whatever part of it is repainted.
#include <gtest/gtest.h>

#include <random>

#include "mag/view_widget.h"

namespace vistrel {
namespace {

TEST(ViewWidget, PaintsExactlyTheBitmapInPartAndWhole) {
    std::mt19937 random(3);
    Bitmap bitmap(61, 37);
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int i = 0; i < 3 * bitmap.Width(); ++i) bitmap.ScanLine(y)[i] = std::uint8_t(random());
    ViewWidget view(bitmap, nullptr);
    view.resize(61, 37);
    const QImage expected = BitmapAsImage(bitmap).convertToFormat(QImage::Format_RGB32);
    const QRect parts[] = {{0, 0, 61, 37}, {0, 10, 61, 4}, {13, 5, 7, 30}, {60, 36, 1, 1}};
    for (const QRect& part : parts) {
        const QImage shown = view.grab(part).toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(shown.size(), part.size());
        EXPECT_EQ(shown, expected.copy(part)) << part.x() << "," << part.y();
    }
    // A change to the bitmap shows where it is repainted.
    bitmap.ScanLine(20)[3 * 30] ^= 0xff;
    const QImage changed = BitmapAsImage(bitmap).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(view.grab({25, 18, 10, 5}).toImage().convertToFormat(QImage::Format_RGB32),
              changed.copy(25, 18, 10, 5));
}

}  // namespace
}  // namespace vistrel
