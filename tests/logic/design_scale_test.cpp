// The window's rescaling from its design at 120 ppi, and the resize offsets
// above it.
#include <gtest/gtest.h>

#include "logic/design_scale.h"

namespace vistrel {
namespace {

TEST(MulDiv, RoundsHalfAwayFromZero) {
    struct Case {
        int n, num, den, want;
    } const cases[] = {
        {5, 1, 2, 3},
        {-5, 1, 2, -3},
        {7, 1, 2, 4},
        {3, 1, 2, 2},
        {1, 60, 120, 1},
        {-1, 60, 120, -1},
        {13, 96, 120, 10},
        {5, 96, 120, 4},
        {6, 96, 120, 5},
        {-6, 96, 120, -5},
        {13, 144, 120, 16},
        {5, -1, 2, -3},
        {5, 1, -2, -3},
        {0, 7, 3, 0},
        {7, 3, 0, -1},
        {2147483647, 2, 1, -1},  // beyond 32 bits
        {2147483647, 120, 120, 2147483647},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MulDiv(c.n, c.num, c.den), c.want) << c.n << " * " << c.num << " / " << c.den;
}

// A few controls at 96, 120 and 144 ppi: every number rounded on its own.
TEST(DesignScale, ControlsAndFontAtThreeResolutions) {
    struct Case {
        const char* control;
        Place designed;
        Place at96, at144;
    } const cases[] = {
        {"view", design::kView, {6, 6, 405, 244}, {8, 10, 607, 366}},
        {"control panel", design::kControlPanel, {0, 266, 427, 48}, {0, 400, 641, 72}},
        {"stay on top box", design::kStayOnTopBox, {10, 5, 78, 14}, {16, 7, 116, 20}},
        {"zoom x1.5", kZoomTable[1].place, {130, 15, 39, 14}, {194, 23, 59, 20}},
        {"about button", design::kAboutButton, {414, 32, 14, 18}, {620, 48, 20, 26}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ScalePlace(c.designed, 96), c.at96) << c.control;
        EXPECT_EQ(ScalePlace(c.designed, 120), c.designed) << c.control;
        EXPECT_EQ(ScalePlace(c.designed, 144), c.at144) << c.control;
    }
    EXPECT_EQ(ScaleToPpi(design::kFontPixels, 96), 10);
    EXPECT_EQ(ScaleToPpi(design::kFontPixels, 120), 13);
    EXPECT_EQ(ScaleToPpi(design::kFontPixels, 144), 16);
    EXPECT_EQ(ScaleToPpi(design::kFontPixels, 192), 21);
}

TEST(DesignScale, ResizeOffsetsGrowOnlyAboveTheDesign) {
    const ResizeOffsets designed{22, 105, 15, 16, 7, 96};
    EXPECT_EQ(OffsetsForPpi(72), designed);
    EXPECT_EQ(OffsetsForPpi(96), designed);
    EXPECT_EQ(OffsetsForPpi(120), designed);
    EXPECT_EQ(OffsetsForPpi(144), (ResizeOffsets{26, 126, 18, 19, 8, 115}));
    EXPECT_EQ(OffsetsForPpi(192), (ResizeOffsets{35, 168, 24, 26, 11, 154}));
    // The designed offsets give the layout the window has always had.
    EXPECT_EQ(LayoutForOuterSize(544, 429, OffsetsForPpi(96)), LayoutForOuterSize(544, 429));
}

// The window's first size and least size grow with the controls above 120 ppi,
// and at every resolution the designed size holds every control and leaves the
// view at least its designed share: 507 x 308 at 120 ppi and below, grown by
// ppi/120 above.
TEST(DesignScale, DesignedAndLeastOuterSizesGrowWithTheControls) {
    struct Case {
        int ppi;
        OuterSize designed;
        int least;
    };
    const Case cases[] = {{72, {544, 429}, 150},  {96, {544, 429}, 150},  {120, {544, 429}, 150},
                          {144, {653, 515}, 180}, {192, {870, 686}, 240}, {288, {1306, 1030}, 360}};
    for (const Case& c : cases) {
        EXPECT_EQ(DesignedOuterSize(c.ppi), c.designed) << c.ppi;
        EXPECT_EQ(MinimumOuterSize(c.ppi), c.least) << c.ppi;
        const OuterSize o = DesignedOuterSize(c.ppi);
        const ResizeLayout l = LayoutForOuterSize(o.width, o.height, OffsetsForPpi(c.ppi));
        const double grown = c.ppi > 120 ? c.ppi / 120.0 : 1.0;
        EXPECT_GE(l.viewWidth, static_cast<int>(507 * grown) - 1) << c.ppi;
        EXPECT_GE(l.viewHeight, static_cast<int>(308 * grown) - 1) << c.ppi;
        // The rightmost controls end inside the control panel's width (the frame,
        // 10 wide as designed, grown like the rest, is part of the outer size).
        const int client = o.width - (c.ppi > 120 ? ScaleToPpi(10, c.ppi) : 10);
        EXPECT_LE(ScalePlace(design::kZoomGroup, c.ppi).left +
                      ScalePlace(design::kZoomGroup, c.ppi).width,
                  client)
            << c.ppi;
        EXPECT_LE(l.aboutButtonLeft + ScalePlace(design::kAboutButton, c.ppi).width, client)
            << c.ppi;
    }
}

// Above the design's resolution the view keeps clear of the control panel, which
// the unscaled offsets would put it under.
TEST(DesignScale, ViewStaysAboveTheControlPanelAtEveryResolution) {
    for (int ppi : {96, 120, 144, 168, 192, 240, 288}) {
        for (int outerHeight : {150, 429, 700}) {
            const ResizeLayout l = LayoutForOuterSize(544, outerHeight, OffsetsForPpi(ppi));
            const int controlPanelTop = outerHeight - ScaleToPpi(design::kControlPanel.height, ppi);
            const int viewBottom = ScalePlace(design::kViewPanel, ppi).top +
                                   ScalePlace(design::kView, ppi).top + l.viewHeight;
            EXPECT_LE(viewBottom, controlPanelTop) << ppi << " ppi, outer height " << outerHeight;
        }
    }
}

}  // namespace
}  // namespace vistrel
