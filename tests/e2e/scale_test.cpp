// The real program on scaled desktops: Qt's scale factor at 2 and 1.5, and a
// desktop whose 200 % setting wrote Xft.dpi 192. At every scale the view shows
// each screen pixel as a block of device pixels, the copies agree with it, and
// the window opens on the screen and reopens where it was.
#include <gtest/gtest.h>

#include <QSettings>

#include <cmath>
#include <cstdlib>

#include "tests/support/images.h"
#include "tests/support/program_fixture.h"

namespace vistrel::e2e {
namespace {

struct Desktop {
    const char* name;
    std::vector<std::string> env;  // for the program
    const char* xftDpi;            // set on the X server first, or nullptr
    double scale;                  // device pixels per device-independent pixel
    // The view at the designed outer size, in device-independent pixels: its
    // place in the client area and its size.
    Rect view;
    int outerWidth = 544;  // the designed outer width, device-independent
    // Where the window is put, when the view's larger sources would reach it at
    // the designed place.
    const char* place = "";
};

// At 96 logical ppi the view lies at (6 + 6, 6 + 6), the design's 7 + 7 and 8 + 8
// times 96/120, and measures 544 - 37 by 429 - 121. A font DPI of 192 forced
// without scaling places it at (11 + 11, 13 + 13), and the window's designed
// size and the resize offsets grow by 192/120 with the controls: the window is
// 870 x 686 and the view 870 - 35 - 24 by 686 - 168 - 26, 1.6 times its
// designed size.
constexpr Rect k96Ppi{12, 12, 12 + 507, 12 + 308};
const Desktop kDesktops[] = {
    {"Scale1", {}, nullptr, 1.0, k96Ppi},
    {"Scale2", {"QT_SCALE_FACTOR=2"}, nullptr, 2.0, k96Ppi},
    {"Scale1_5", {"QT_SCALE_FACTOR=1.5"}, nullptr, 1.5, k96Ppi},
    {"XftDpi192", {}, "192", 2.0, k96Ppi},
    // The portable backend over Qt's own screen grabs (it knows the pointer in
    // device-independent pixels only, so whole scales).
    {"QtScreen", {"VISTREL_SCREEN=qt"}, nullptr, 1.0, k96Ppi},
    {"QtScreenScale2", {"QT_SCALE_FACTOR=2", "VISTREL_SCREEN=qt"}, nullptr, 2.0, k96Ppi},
    {"FontDpi192Unscaled",
     {"QT_ENABLE_HIGHDPI_SCALING=0"},
     "192",
     1.0,
     {22, 26, 22 + 811, 26 + 492},
     870,
     "Left=1040\n"},
};

class Scaled : public ProgramTest, public ::testing::WithParamInterface<Desktop> {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        const std::string dpi = GetParam().xftDpi ? GetParam().xftDpi : "";
        const std::string command =
            dpi.empty() ? "xrdb -remove" : "echo 'Xft.dpi: " + dpi + "' | xrdb -load -";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    void TearDown() override {
        ProgramTest::TearDown();
        EXPECT_EQ(std::system("xrdb -remove"), 0) << "the test's Xft.dpi stays behind";
    }
    // What a key does is waited for where it shows.
    void Key(const char* keysym, std::vector<const char*> mods = {}) { x_->PressKey(keysym, mods); }
    Rect Screen() const { return {0, 0, x_->ScreenWidth(), x_->ScreenHeight()}; }
    double Scale() const { return GetParam().scale; }
    // A distance of device-independent pixels in whole device pixels.
    int Device(int independent) const { return int(std::floor(independent * Scale() + 1e-9)); }
    // The view at the designed bounds, on the screen.
    Rect ViewOnScreen() {
        const Rect c = x_->ClientRect(window_);
        const Rect v = GetParam().view;
        const int left = c.left + int(std::lround(v.left * Scale()));
        const int top = c.top + int(std::lround(v.top * Scale()));
        return {left, top, left + Device(v.Width()), top + Device(v.Height())};
    }
};

TEST_P(Scaled, ViewIsExactInDevicePixelsAndTheCopiesAgree) {
    // x3, x1.5 and x15; no bounds stored: the designed ones, fitted to the screen.
    for (int code : {6, 3, 30}) {
        StoreSettings("Magnification=" + std::to_string(code) + "\n" + GetParam().place);
        ASSERT_TRUE(Start(GetParam().env)) << "the program's window did not appear";
        const Rect outer = OuterRect();
        EXPECT_GE(outer.left, 0);
        EXPECT_GE(outer.top, 0);
        EXPECT_LE(outer.right, x_->ScreenWidth()) << "the window fits the screen";
        EXPECT_LE(outer.bottom, x_->ScreenHeight()) << "the read-outs are on the screen";
        EXPECT_EQ(outer.Width(), Device(GetParam().outerWidth));
        x_->Focus(window_);
        const Rect view = ViewOnScreen();
        // Sources left of the window, which starts at 338 device-independent pixels
        // (1040 where the view is larger).
        for (Point p : {Point{150, 150}, Point{0, 0}, Point{100, 1079}}) {
            PointAt(p.x, p.y);
            const Rect source = ExpectedSource(p, view.Width(), view.Height(), code, Screen());
            const Bitmap expected = PlainExpected(source, view.Width(), view.Height());
            EXPECT_TRUE(Shows(view, expected)) << "x" << code / 2.0 << " at " << p.x << "," << p.y;
            if (!(p == Point{150, 150})) continue;
            Key("c", {"Control_L"});
            EXPECT_TRUE(Holds(expected)) << "Ctrl+C";
            Key("u", {"Control_L"});
            EXPECT_TRUE(Holds(PatternArea(source))) << "Ctrl+U";
        }
        program_.reset();
    }
}

TEST_P(Scaled, BoundsStoredInDeviceIndependentPixelsReopenInPlace) {
    ASSERT_TRUE(Start(GetParam().env));
    // Moved and resized at once, before the program has seen its first size
    // taken: the window system's sizes are out of step for a moment, which must
    // not undo the resize.
    x_->MoveWindow(window_, 101, 77);  // device pixels: an odd place at any scale
    x_->ResizeWindow(window_, 1001, 701);
    // Wait until the window has the new size (slow under the sanitizers).
    // (Within one device-independent pixel: at 150 % not every device width exists.)
    EXPECT_TRUE(Came([&] { return std::abs(x_->ClientRect(window_).Width() - 1001) <= Scale(); },
                     "the window's new size"));
    // ... and until the program has taken it in: a copy asked for after the
    // resize comes after the resize's news in the program's queue.
    x_->Focus(window_);
    Key("u", {"Control_L"});
    ASSERT_TRUE(Came([&] { return ClipboardImage().Width() > 0; },
                     "the program's answer to a key pressed after the resize"));
    const Rect before = OuterRect();
    ASSERT_NEAR(before.Width(), 1001, Scale()) << "the window did not take the size";
    program_.reset();  // ended as a logout ends it: the bounds are saved
    QSettings stored(QString::fromStdString(SettingsFile().string()), QSettings::IniFormat);
    EXPECT_NEAR(stored.value("Width").toInt(), 1001 / Scale(), 1) << "device-independent";
    EXPECT_NEAR(stored.value("Left").toInt(), 101 / Scale(), 1);
    ASSERT_TRUE(Start(GetParam().env));
    const Rect after = OuterRect();
    // Reopened on a whole device-independent pixel: within one of where it was.
    EXPECT_NEAR(after.left, before.left, Scale());
    EXPECT_NEAR(after.top, before.top, Scale());
    EXPECT_NEAR(after.Width(), before.Width(), Scale());
    EXPECT_NEAR(after.Height(), before.Height(), Scale());
    program_.reset();
    // ... and stays there run after run: the stored numbers do not creep.
    QSettings again(QString::fromStdString(SettingsFile().string()), QSettings::IniFormat);
    for (const char* key : {"Left", "Top", "Width", "Height"})
        EXPECT_EQ(again.value(key).toInt(), stored.value(key).toInt()) << key;
}

// Two monitors side by side, the left one at 100 %, the right one at 200 %: the
// view is exact on each, and follows the window from one to the other.
class TwoScales : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        ASSERT_EQ(std::system("xrandr --setmonitor left 960/100x1080/100+0+0 screen >/dev/null "
                              "2>&1 && xrandr --setmonitor right 960/100x1080/100+960+0 none "
                              ">/dev/null 2>&1"),
                  0);
    }
    void TearDown() override {
        ProgramTest::TearDown();
        // Either monitor may be gone already: the status says nothing here.
        [[maybe_unused]] const int status = std::system(
            "xrandr --delmonitor left >/dev/null 2>&1; xrandr --delmonitor right "
            ">/dev/null 2>&1");
    }
    // The view at `scale`: the copy gives its device size, which must be the
    // view's device-independent size (the client's less 37 by 121) times the
    // scale; on the screen it shows the plain zoom in those device pixels.
    void ExpectExactView(double scale, const std::string& where) {
        const Point p{150, 150};  // on the left monitor, clear of the window
        PointAt(p.x, p.y);
        x_->Focus(window_);
        // Copied again until a copy shows the view at this scale: a pass must have
        // run since the window reached the monitor (Ctrl+C copies the last one).
        Bitmap copy;
        Rect c;
        auto exact = [&](const Bitmap& image) {
            c = x_->ClientRect(window_);
            const int w = image.Width(), h = image.Height();
            std::string first;
            return w > 0 && std::abs(w - (c.Width() / scale - 37) * scale) <= 2 * scale &&
                   std::abs(h - (c.Height() / scale - 121) * scale) <= 2 * scale &&
                   Mismatches(image,
                              PlainExpected(ExpectedSource(p, w, h, 6, {0, 0, 960, 1080}), w, h),
                              &first) == 0;
        };
        EXPECT_TRUE(Came(
            [&] {
                x_->PressKey("c", {"Control_L"});
                return exact(copy = ClipboardImage());
            },
            "a copy of the view at this scale: " + where));
        EXPECT_NEAR(copy.Width(), (c.Width() / scale - 37) * scale, 2 * scale) << where;
        EXPECT_NEAR(copy.Height(), (c.Height() / scale - 121) * scale, 2 * scale) << where;
        const int w = copy.Width(), h = copy.Height();
        ASSERT_GT(w, 0);
        const int inset = int(std::lround(12 * scale));
        const Rect view{c.left + inset, c.top + inset, c.left + inset + w, c.top + inset + h};
        const Rect source = ExpectedSource(p, w, h, 6, {0, 0, 960, 1080});
        std::string first;
        EXPECT_EQ(Mismatches(copy, PlainExpected(source, w, h), &first), 0)
            << where << ": " << first;
        EXPECT_TRUE(Shows(view.Intersected({0, 0, 1920, 1080}), PlainExpected(source, w, h)))
            << where;
    }
};

TEST_F(TwoScales, ViewFollowsTheScaleOfTheMonitorTheWindowIsOn) {
    StoreSettings("Left=300\nTop=100\n");
    ASSERT_TRUE(Start({"QT_SCREEN_SCALE_FACTORS=left=1;right=2"}));
    ExpectExactView(1.0, "on the 100 % monitor");
    x_->MoveWindow(window_, 1000, 20);  // onto the 200 % monitor
    ExpectExactView(2.0, "on the 200 % monitor");
    x_->MoveWindow(window_, 300, 100);  // and back
    ExpectExactView(1.0, "back on the 100 % monitor");
}

INSTANTIATE_TEST_SUITE_P(, Scaled, ::testing::ValuesIn(kDesktops),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vistrel::e2e
