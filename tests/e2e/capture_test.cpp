// The real program on a real X server: the view shows exactly the screen area
// around the pointer, plainly stretched or rescaled, clamped at display edges.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "resample/filters.h"
#include "resample/rescale.h"
#include "tests/support/images.h"
#include "tests/support/program_fixture.h"

namespace vistrel::e2e {
namespace {

class Capture : public ProgramTest {
  protected:
    // The window sits at (700, 560) unless told otherwise; the pointer positions
    // of the tests keep the source away from it.
    void StartAt(const std::string& extra = "", std::vector<std::string> env = {},
                 Point at = {700, 560}) {
        StoreSettings("Left=" + std::to_string(at.x) + "\nTop=" + std::to_string(at.y) + "\n" +
                      extra);
        ASSERT_TRUE(Start(env)) << "the program's window did not appear";
        const Rect c = x_->ClientRect(window_);
        ASSERT_EQ(c.left, at.x);
        ASSERT_EQ(c.top, at.y);
    }
    Rect Screen() const { return {0, 0, x_->ScreenWidth(), x_->ScreenHeight()}; }
    // After a change of the displays: the pointer moves one pixel and back until a
    // pass that knows of the change shows `expected` (the program may take in the
    // change after the pass the first move brought).
    ::testing::AssertionResult ShowsAfterMoves(Point p, const Bitmap& expected) {
        std::string first;
        int bad = -1;
        if (testing::WaitFor([&] {
                PointAt(p.x + 1, p.y);
                PointAt(p.x, p.y);
                return (bad = Mismatches(x_->Grab(ViewRect()), expected, &first)) == 0;
            }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << testing::NeverCame("the view following the new displays") << ": " << bad
               << " pixels differ, first " << first;
    }
    // Two monitors side by side on the 1280 x 1024 screen, the left one primary.
    static bool SplitIntoTwoMonitors() {
        return std::system(
                   "xrandr --setmonitor left 640/100x1024/100+0+0 screen >/dev/null 2>&1 && "
                   "xrandr --setmonitor right 640/100x1024/100+640+0 none >/dev/null 2>&1") == 0;
    }
    static bool JoinMonitors() {
        return std::system(
                   "xrandr --delmonitor left >/dev/null 2>&1; "
                   "xrandr --delmonitor right >/dev/null 2>&1") == 0;
    }
};

const Point kPlaces[] = {{300, 300}, {0, 0}, {42, 200}, {1279, 100}, {100, 1023}, {650, 10}};

TEST_F(Capture, PlainViewShowsEachSourcePixelAsABlock) {
    StartAt();
    const Rect view = ViewRect();
    ASSERT_EQ(view.Width(), 507);
    ASSERT_EQ(view.Height(), 308);
    for (Point p : kPlaces) {
        PointAt(p.x, p.y);
        const Rect source = ExpectedSource(p, 507, 308, 6, Screen());
        EXPECT_TRUE(Shows(view, PlainExpected(source, 507, 308)))
            << "pointer " << p.x << "," << p.y;
    }
}

TEST_F(Capture, ClampsAtTheScreenEdges) {
    StartAt();
    const Rect view = ViewRect();
    // x3 on a 507 x 308 view reads 168 x 102 pixels.
    PointAt(0, 0);
    Bitmap shot;
    EXPECT_TRUE(Came(
        [&] {
            shot = x_->Grab(view);
            return Rgb(shot, 0, 0) == PatternRgb(0, 0) &&
                   Rgb(shot, 506, 307) == PatternRgb(167, 101);
        },
        "the view clamped at the top left corner"));
    EXPECT_EQ(Rgb(shot, 0, 0), PatternRgb(0, 0));
    EXPECT_EQ(Rgb(shot, 506, 307), PatternRgb(167, 101));
    PointAt(1279, 100);
    EXPECT_TRUE(Came(
        [&] {
            shot = x_->Grab(view);
            return Rgb(shot, 506, 0) == PatternRgb(1279, 49) &&
                   Rgb(shot, 0, 0) == PatternRgb(1280 - 168, 49);
        },
        "the view clamped at the right edge"));
    EXPECT_EQ(Rgb(shot, 506, 0), PatternRgb(1279, 49));  // right edge of the screen
    EXPECT_EQ(Rgb(shot, 0, 0), PatternRgb(1280 - 168, 49));
}

TEST_F(Capture, PlainViewWithoutSharedMemory) {
    StartAt("", {"VISTREL_NO_SHM=1"});
    const Point p{300, 300};
    PointAt(p.x, p.y);
    const Rect source = ExpectedSource(p, 507, 308, 6, Screen());
    EXPECT_TRUE(Shows(ViewRect(), PlainExpected(source, 507, 308)));
}

TEST_F(Capture, InterpolatedViewIsTheRescaleOfTheSameArea) {
    StartAt("Interpolate=1\nMagnification=4\n");
    const Rect view = ViewRect();
    for (Point p : {Point{300, 300}, Point{0, 0}, Point{1279, 300}}) {
        PointAt(p.x, p.y);
        Bitmap source = PatternArea(ExpectedSource(p, 507, 308, 4, Screen()));
        Bitmap expected(507, 308);
        FilteredRescale(source, expected, Lanczos3Kernel, 3.0f, RescalePath::Reference);
        EXPECT_TRUE(Shows(view, expected)) << "pointer " << p.x << "," << p.y;
    }
}

TEST_F(Capture, MarkerIsAWhiteArrowWithABlackOutlineAtTheTip) {
    StartAt("Cursor=1\n");
    const Point p{300, 300};
    PointAt(p.x, p.y);
    const Rect source = ExpectedSource(p, 507, 308, 6, Screen());
    const Bitmap expected = PlainExpected(source, 507, 308);
    // Away from the arrow the picture is that of the new place.
    Bitmap shot;
    EXPECT_TRUE(Came(
        [&] {
            shot = x_->Grab(ViewRect());
            return Rgb(shot, 253, 154) == 0x000000u && Rgb(shot, 100, 50) == Rgb(expected, 100, 50);
        },
        "the view around the pointer, with the marker"));
    // Away from the edges the tip sits at the view's centre: (507 div 2, 308 div 2).
    EXPECT_EQ(Rgb(shot, 253, 154), 0x000000u);           // the tip: outline
    EXPECT_EQ(Rgb(shot, 253 + 5, 154 + 20), 0xffffffu);  // inside the arrow
    EXPECT_EQ(Rgb(shot, 253, 154 + 30), 0x000000u);      // the left edge
    // Away from the arrow the picture is untouched.
    EXPECT_EQ(Rgb(shot, 100, 50), Rgb(expected, 100, 50));
    EXPECT_EQ(Rgb(shot, 253 + 45, 154 + 10), Rgb(expected, 253 + 45, 154 + 10));
}

TEST_F(Capture, ColourSwatchShowsThePixelUnderThePointer) {
    StartAt();
    for (Point p : {Point{300, 300}, Point{77, 901}}) {
        PointAt(p.x, p.y);
        EXPECT_TRUE(Came([&] { return SwatchRgb() == PatternRgb(p.x, p.y); },
                         "the swatch showing the pixel under the pointer"));
        EXPECT_EQ(SwatchRgb(), PatternRgb(p.x, p.y));
    }
}

// The program rests while nothing changes under a still pointer; a window drawn
// there then still shows in the view at once.
TEST_F(Capture, ADrawingUnderAStillPointerReachesTheView) {
    StartAt();
    const Point p{300, 300};
    PointAt(p.x, p.y);
    const Rect source = ExpectedSource(p, 507, 308, 6, Screen());
    // Shown, and then at rest: nothing changes under the still pointer.
    ASSERT_TRUE(Shows(ViewRect(), PlainExpected(source, 507, 308)));
    x_->CreateWindow("a white window", {p.x - 20, p.y - 20, p.x + 20, p.y + 20});
    const Bitmap now = x_->Grab(source);  // the screen with the window on it
    ASSERT_EQ(Rgb(now, p.x - source.left, p.y - source.top), 0xffffffu);
    Bitmap expected(507, 308);
    for (int j = 0; j < 308; ++j)
        for (int i = 0; i < 507; ++i)
            SetRgb(expected, i, j, Rgb(now, i * source.Width() / 507, j * source.Height() / 308));
    EXPECT_TRUE(Shows(ViewRect(), expected));
}

// Two monitors side by side on one screen: the source stays on the pointer's one.
TEST_F(Capture, SourceStaysOnTheDisplayUnderThePointer) {
    ASSERT_TRUE(SplitIntoTwoMonitors());
    StartAt("", {}, {0, 560});  // on the primary (left) display, clear of the source
    const Point p{650, 200};    // just inside the right display
    PointAt(p.x, p.y);
    const Rect right{640, 0, 1280, 1024};
    const Rect source = ExpectedSource(p, 507, 308, 6, right);
    EXPECT_EQ(source.left, 640);
    EXPECT_TRUE(Shows(ViewRect(), PlainExpected(source, 507, 308)));
    JoinMonitors();
}

// The displays change while the program runs: the next passes follow them.
class DisplayChanges : public Capture {};

TEST_F(DisplayChanges, MonitorsAddedAndRemovedWhileRunning) {
    StartAt("", {}, {0, 560});
    const Point p{650, 200};
    PointAt(p.x, p.y);
    // One display: the source starts hw = 84 left of the pointer.
    EXPECT_TRUE(
        Came([&] { return Rgb(x_->Grab(ViewRect()), 0, 0) == PatternRgb(p.x - 84, p.y - 51); },
             "the view around the pointer on one display"));
    EXPECT_EQ(Rgb(x_->Grab(ViewRect()), 0, 0), PatternRgb(p.x - 84, p.y - 51));
    ASSERT_TRUE(SplitIntoTwoMonitors());
    const Rect right{640, 0, 1280, 1024};
    EXPECT_TRUE(ShowsAfterMoves(p, PlainExpected(ExpectedSource(p, 507, 308, 6, right), 507, 308)))
        << "clamped to the new right display";
    ASSERT_TRUE(JoinMonitors());
    EXPECT_TRUE(
        ShowsAfterMoves(p, PlainExpected(ExpectedSource(p, 507, 308, 6, Screen()), 507, 308)))
        << "one display again";
}

TEST_F(DisplayChanges, ScreenMadeSmallerWhileRunning) {
    StartAt("", {}, {100, 80});
    PointAt(1270, 1000);
    // Shrink the screen (RandR); the pointer is pushed back onto it.
    // xrandr exits 1 on Xvfb (its one output cannot shrink along) although the
    // screen does shrink: the screen's width below is what counts.
    [[maybe_unused]] const int ignored = std::system("xrandr --fb 1024x768 >/dev/null 2>&1");
    ASSERT_EQ(x_->ScreenWidth(), 1024);
    const Point p{1020, 760};
    const Rect screen{0, 0, 1024, 768};
    const Rect source = ExpectedSource(p, 507, 308, 6, screen);
    EXPECT_EQ(source.right, 1024);
    EXPECT_TRUE(ShowsAfterMoves(p, PlainExpected(source, 507, 308)));
    EXPECT_TRUE(program_->Running());
}

}  // namespace
}  // namespace vistrel::e2e
