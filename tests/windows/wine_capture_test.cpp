// tavorix.exe under wine reads the X root window through BitBlt: the view shows
// exactly the screen area around the pointer, plainly stretched or rescaled,
// clamped at the screen's edges and corners.
#include <gtest/gtest.h>

#include <string>

#include "resample/filters.h"
#include "resample/rescale.h"
#include "tests/support/images.h"
#include "tests/windows/wine_program_session.h"

namespace vistrel::e2e {
namespace {

class WineCapture : public WineProgramTest {
  protected:
    // The window starts at (700, 560) on the 1280 x 1024 screen; every place
    // below keeps even the x1 source (506 x 308) clear of it.
    void StartAtZoom(int code, bool interpolate) {
        StoreSettings({{"Left", "700"},
                       {"Top", "560"},
                       {"Magnification", std::to_string(code)},
                       {"Interpolate", interpolate ? "1" : "0"}});
        ASSERT_TRUE(Start()) << "the program's window did not appear";
        ASSERT_TRUE(testing::WaitFor([&] { return OuterRect().left == 700; }, kWineReaction))
            << testing::NeverCame("the window at x 700", kWineReaction) << "; it is at x "
            << OuterRect().left;
    }
};

// Three corners, the four edges, and the open screen.
const Point kPlaces[] = {{300, 300}, {0, 0},      {1279, 0},   {0, 1023},
                         {42, 200},  {1279, 100}, {100, 1023}, {650, 10}};

TEST_F(WineCapture, PlainViewShowsEachSourcePixelAsABlockAtEveryZoom) {
    for (int code : {2, 3, 6, 30}) {  // x1, x1.5, x3, x15
        StartAtZoom(code, false);
        for (Point p : kPlaces) {
            const Rect source = ExpectedSource(p, 507, 308, code, Screen());
            std::string first;
            EXPECT_EQ(PointAndCompare(p, PlainExpected(source, 507, 308), &first), 0)
                << "zoom code " << code << ", pointer " << p.x << "," << p.y << ": " << first;
        }
        End();
    }
}

TEST_F(WineCapture, InterpolatedViewIsTheRescaleOfTheSameArea) {
    for (int code : {3, 8, 18}) {  // x1.5, x4, x9
        StartAtZoom(code, true);
        for (Point p : {Point{300, 300}, Point{0, 0}, Point{1279, 300}, Point{300, 1023}}) {
            Bitmap source = PatternArea(ExpectedSource(p, 507, 308, code, Screen()));
            Bitmap expected(507, 308);
            FilteredRescale(source, expected, Lanczos3Kernel, 3.0f, RescalePath::Reference);
            std::string first;
            EXPECT_EQ(PointAndCompare(p, expected, &first), 0)
                << "zoom code " << code << ", pointer " << p.x << "," << p.y << ": " << first;
        }
        End();
    }
}

// The swatch in the bottom panel (48 high at 96 ppi) shows the pixel under the
// pointer: 26 x 13 at (186, 34) in it.
TEST_F(WineCapture, ColourSwatchShowsThePixelUnderThePointer) {
    StartAtZoom(6, false);
    for (Point p : {Point{300, 300}, Point{77, 901}, Point{1279, 0}}) {
        x_->MovePointer(p.x, p.y);
        const Rect c = ClientRect();
        const Rect swatch{c.left + 190, c.bottom - 48 + 37, c.left + 200, c.bottom - 48 + 43};
        EXPECT_TRUE(testing::WaitFor(
            [&] { return Rgb(x_->Grab(swatch), 5, 3) == PatternRgb(p.x, p.y); }, kWineReaction))
            << testing::NeverCame("the swatch's colour", kWineReaction) << ", pointer " << p.x
            << "," << p.y;
    }
}

}  // namespace
}  // namespace vistrel::e2e
