/*
 * Tests the colour and position read-outs and the nearest-pixel stretch from source to view.
 */
#include <gtest/gtest.h>

#include "logic/readout.h"
#include "logic/stretch.h"

namespace vistrel {
namespace {

// The colour's low byte is red, the next green and the next blue. So 0x0080ff reads as 255,128,0.
TEST(Readout, ColourTexts) {
    const struct {
        std::uint32_t colour;
        const char* decimal;
        const char* hex;
    } cases[] = {
        {0x0080ff, "RGB: 255,128,0", "#FF8000"},
        {0x000000, "RGB: 0,0,0", "#000000"},
        {0xffffff, "RGB: 255,255,255", "#FFFFFF"},
        {0xAB0a0b0c, "RGB: 12,11,10", "#0C0B0A"},  // the high byte is ignored
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ColourText(c.colour, false), c.decimal);
        EXPECT_EQ(ColourText(c.colour, true), c.hex);
    }
}

TEST(Readout, PositionTexts) {
    EXPECT_EQ(PositionText({-5, 100}), "-5, 100");
    EXPECT_EQ(PositionText({0, 0}), "0, 0");
    EXPECT_EQ(PositionText({1919, -1080}), "1919, -1080");
}

// Each source byte encodes 10*row + column + 100*channel, so a view byte names the pixel it came
// from. View column 6 reads source column 6*3/7 = 2.
TEST(StretchNearest, EachViewPixelCopiesOneSourcePixel) {
    // 3 x 2 source, 7 x 5 view: column i reads i * 3 div 7, row j reads j * 2 div 5.
    Bitmap source(3, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            for (int c = 0; c < 3; ++c) source.ScanLine(y)[3 * x + c] = 10 * y + x + 100 * c;
    // The view is bottom-up while the source uses the default order. The expectation indexes both
    // by ScanLine row, so the stretch must follow logical rows in both.
    Bitmap view(7, 5, PixelFormat::Bgr24, RowOrder::BottomUp);
    StretchNearest(source, view);
    for (int j = 0; j < 5; ++j)
        for (int i = 0; i < 7; ++i)
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(view.ScanLine(j)[3 * i + c], 10 * (j * 2 / 5) + i * 3 / 7 + 100 * c)
                    << i << "," << j;
}

}  // namespace
}  // namespace vistrel
