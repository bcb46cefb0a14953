// The 24-bit image: its rows and their order, its pixel formats, its resizing.
#include <gtest/gtest.h>

#include <stdexcept>

#include "core/bitmap.h"

namespace vistrel {
namespace {

// The default stride rounds the row up to a multiple of 4: 5 pixels of 3 bytes are 15 bytes, which
// gives 16.
TEST(Bitmap, StrideAndRowOrder) {
    Bitmap top(5, 3);
    EXPECT_EQ(top.Stride(), 16);  // 15 bytes padded to a multiple of 4
    EXPECT_EQ(top.ScanLine(1) - top.ScanLine(0), top.Stride());

    // With bottom-up rows the stride is negative: row 0 sits at the highest address and each later
    // row lies one stride below it. Row indices outside 0 to height-1 throw.
    Bitmap bottom(5, 3, PixelFormat::Bgr24, RowOrder::BottomUp, 8);
    EXPECT_EQ(bottom.Stride(), -24);
    EXPECT_EQ(bottom.ScanLine(2) - bottom.ScanLine(1), bottom.Stride());
    EXPECT_GT(bottom.ScanLine(0), bottom.ScanLine(2));
    EXPECT_THROW(bottom.ScanLine(3), std::out_of_range);
    EXPECT_THROW(bottom.ScanLine(-1), std::out_of_range);
}

TEST(Bitmap, PixelFormatConversionKeepsSizeAndColours) {
    // Each pixel's fourth byte holds 100 more than its first three, so a conversion that kept the
    // wrong bytes would show. The value 10 * r + x gives every pixel a distinct colour.
    Bitmap image(3, 2, PixelFormat::Bgr32, RowOrder::BottomUp);
    for (int r = 0; r < 2; ++r)
        for (int x = 0; x < 3; ++x)
            for (int b = 0; b < 4; ++b) image.ScanLine(r)[4 * x + b] = 10 * r + x + 100 * (b == 3);
    image.SetPixelFormat(PixelFormat::Bgr24);
    EXPECT_EQ(image.GetPixelFormat(), PixelFormat::Bgr24);
    EXPECT_EQ(image.Width(), 3);
    EXPECT_EQ(image.Height(), 2);
    EXPECT_EQ(image.Order(), RowOrder::BottomUp);
    for (int r = 0; r < 2; ++r)
        for (int x = 0; x < 3; ++x)
            for (int b = 0; b < 3; ++b) EXPECT_EQ(image.ScanLine(r)[3 * x + b], 10 * r + x);
}

TEST(Bitmap, ResizeKeepsTheOverlap) {
    Bitmap image(2, 2);
    // Byte 3 of row 1 is the first byte of pixel 1. Growing the height and then the width must
    // keep it in place and zero the new area; row 3 byte 8 is the last byte of the new third
    // pixel.
    image.ScanLine(1)[3] = 9;
    image.SetHeight(4);
    image.SetWidth(3);
    EXPECT_EQ(image.ScanLine(1)[3], 9);
    EXPECT_EQ(image.ScanLine(3)[8], 0);
    // After resizing to zero there is no row 0 left, so ScanLine(0) throws.
    image.SetSize(0, 0);
    EXPECT_EQ(image.Width(), 0);
    EXPECT_THROW(image.ScanLine(0), std::out_of_range);
}

}  // namespace
}  // namespace vistrel
