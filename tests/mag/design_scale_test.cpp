// The window's rescaling from its design at 120 ppi, the resize offsets above it
// and the first start on a small screen.
#include <gtest/gtest.h>

#include <map>

#include "mag/logic/design_scale.h"
#include "mag/logic/settings.h"

namespace vistrel {
namespace {

// MulDiv gives n * num / den rounded half away from zero, with the sign taken from all three
// operands. A zero divisor, or a result beyond 32 bits, gives -1. For example, 13 * 96 / 120 =
// 10.4 becomes 10, 6 * 96 / 120 = 4.8 becomes 5, and 5 * 1 / 2 = 2.5 becomes 3.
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
    // Each case gives a control's designed place at 120 ppi and its place at 96 and 144. At 120
    // the place must come back unchanged. For example, Button1's left of 517 scales to 413.6,
    // giving 414, and to 620.4, giving 620.
    struct Case {
        const char* control;
        Place designed;
        Place at96, at144;
    } const cases[] = {
        {"Image1", design::kImage1, {6, 6, 405, 244}, {8, 10, 607, 366}},
        {"Panel2", design::kPanel2, {0, 266, 427, 48}, {0, 400, 641, 72}},
        {"cbontop", design::kCbOnTop, {10, 5, 78, 14}, {16, 7, 116, 20}},
        {"rbx1_5", kZoomTable[1].place, {130, 15, 39, 14}, {194, 23, 59, 20}},
        {"Button1", design::kButton1, {414, 32, 14, 18}, {620, 48, 20, 26}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ScalePlace(c.designed, 96), c.at96) << c.control;
        EXPECT_EQ(ScalePlace(c.designed, 120), c.designed) << c.control;
        EXPECT_EQ(ScalePlace(c.designed, 144), c.at144) << c.control;
    }
    // The 13-pixel font: 10.4 rounds to 10 at 96 ppi, 15.6 to 16 at 144 and 20.8 to 21 at 192.
    EXPECT_EQ(ScaleToPpi(design::kFontPixels, 96), 10);
    EXPECT_EQ(ScaleToPpi(design::kFontPixels, 120), 13);
    EXPECT_EQ(ScaleToPpi(design::kFontPixels, 144), 16);
    EXPECT_EQ(ScaleToPpi(design::kFontPixels, 192), 21);
}

// At or below 120 ppi the offsets stay as designed; above it each one is scaled and rounded. At
// 144, 22 becomes 26.4, giving 26, and 96 becomes 115.2, giving 115. At 192, 16 becomes 25.6,
// giving 26, and 96 becomes 153.6, giving 154.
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

// Above the design's resolution the view keeps clear of the control panel, which
// the unscaled offsets would put it under.
TEST(DesignScale, ViewStaysAboveTheControlPanelAtEveryResolution) {
    // Covers resolutions up to 288 ppi, and outer heights from the 150 minimum to a tall window.
    for (int ppi : {96, 120, 144, 168, 192, 240, 288}) {
        for (int outerHeight : {150, 429, 700}) {
            const ResizeLayout l = LayoutForOuterSize(544, outerHeight, OffsetsForPpi(ppi));
            // The control panel's top is the outer height minus its scaled height. The view's
            // bottom is the panel and image tops plus the laid-out image height.
            const int panel2Top = outerHeight - ScaleToPpi(design::kPanel2.height, ppi);
            const int viewBottom = ScalePlace(design::kPanel1, ppi).top +
                                   ScalePlace(design::kImage1, ppi).top + l.image1Height;
            EXPECT_LE(viewBottom, panel2Top) << ppi << " ppi, outer height " << outerHeight;
        }
    }
}

// Rect holds left, top, right and bottom. A rect that sticks out is moved back by the overshoot;
// one too large is cut to the area, but never below 150; an empty area leaves it as designed. For
// example, a bottom of 567 in a 540-high area moves the top from 138 to 111, and on a display
// starting at x 1920 the left becomes 1920 and the right 1920 + 544 = 2464.
TEST(FirstStart, FitsTheDesignedBoundsInsideTheArea) {
    const Rect designed{338, 138, 882, 567};
    struct Case {
        const char* what;
        Rect area, want;
    } const cases[] = {
        {"large enough: as designed", {0, 0, 1920, 1080}, designed},
        {"exactly large enough", {0, 0, 882, 567}, designed},
        {"200 % of 1920 x 1080: moved up", {0, 0, 960, 540}, {338, 111, 882, 540}},
        {"a panel along the top", {0, 40, 960, 540}, {338, 111, 882, 540}},
        {"narrow: moved left", {0, 0, 800, 600}, {256, 138, 800, 567}},
        {"smaller than the window: shrunk", {0, 0, 400, 300}, {0, 0, 400, 300}},
        {"smaller than the minimum", {0, 0, 100, 120}, {0, 0, 150, 150}},
        {"primary monitor on the right", {1920, 0, 2880, 540}, {1920, 111, 2464, 540}},
        {"no area known", {}, designed},
    };
    for (const Case& c : cases) EXPECT_EQ(FitInside(designed, c.area, 150), c.want) << c.what;
}

// An in-memory RegistryStore: opening always succeeds, and a name never written reads as an empty
// string.
class MapStore : public RegistryStore {
  public:
    std::map<std::string, std::string> values;
    bool OpenKey(bool) override { return true; }
    std::string ReadString(const std::string& name) override {
        const auto it = values.find(name);
        return it == values.end() ? std::string() : it->second;
    }
    void WriteString(const std::string& name, const std::string& value) override {
        values[name] = value;
    }
    void CloseKey() override {}
};

// The first-start fit applies only while none of the four bound keys is stored. On the 960 x 540
// screen the top moves from 138 to 111, and the 429 height is kept.
TEST(FirstStart, OnlyWhenNoBoundIsStored) {
    const std::vector<Rect> small{{0, 0, 960, 540}};
    std::string error;
    MapStore store;
    Settings s = LoadStartupSettings(store, small, error, small.front());
    EXPECT_EQ(s[kTop], 111) << "nothing stored: moved onto the screen";
    EXPECT_EQ(s[kHeight], 429);
    store.values = {{"Magnification", "4"}, {"OnTop", "1"}};
    s = LoadStartupSettings(store, small, error, small.front());
    EXPECT_EQ(s[kTop], 111) << "other values stored, no bounds";
    for (SettingId id : {kLeft, kTop, kWidth, kHeight}) {
        const char* key = kSettingTable[id].key;
        // Storing just one bound key, even at its default value, counts as a stored bound and
        // disables the move.
        store.values = {{key, std::to_string(DefaultSetting(id))}};  // the designed value, stored
        s = LoadStartupSettings(store, small, error, small.front());
        EXPECT_EQ(s[kTop], 138) << key << " stored: never moved";
        EXPECT_EQ(s[kLeft], 338) << key;
    }
    const std::vector<Rect> large{{0, 0, 1920, 1080}};
    store.values.clear();
    s = LoadStartupSettings(store, large, error, large.front());
    // On a screen large enough nothing moves. The Rect here is filled with width and height, not
    // right and bottom.
    EXPECT_EQ((Rect{s[kLeft], s[kTop], s[kWidth], s[kHeight]}), (Rect{338, 138, 544, 429}));
}

}  // namespace
}  // namespace vistrel
