// The real program between passes: it waits for the X server's reports, and
// what they tell of reaches the view. A run of motions ends with the last one
// shown, a warp by another program is found by the slow look at the pointer,
// and a drawing under a still pointer is shown.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/images.h"
#include "tests/support/program_fixture.h"

namespace vistrel::e2e {
namespace {

class Rest : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        StoreSettings("Left=700\nTop=560\n");
        ASSERT_TRUE(Start()) << "the program's window did not appear";
        PointAt(300, 300);
    }

    // The plain x3 view of the default window around `p`.
    Bitmap Expected(Point p) const {
        return PlainExpected(ExpectedSource(p, 507, 308, 6, Screen()), 507, 308);
    }
    Rect Screen() const { return {0, 0, x_->ScreenWidth(), x_->ScreenHeight()}; }

    // Grabs the view until it shows `expected` (generously long: the machine may
    // be busy; the time it takes is measured by bench/capture_cycle_bench).
    ::testing::AssertionResult ViewShows(const Bitmap& expected) {
        return Shows(ViewRect(), expected);
    }
};

TEST_F(Rest, TheLastOfARunOfMotionsIsShown) {
    ASSERT_TRUE(ViewShows(Expected({300, 300})));
    // Back to back, faster than passes: most come while the gate is closed.
    Point p{300, 300};
    for (int i = 0; i < 40; ++i) {
        p = {p.x - 2, p.y + 1};
        x_->MovePointer(p.x, p.y);
    }
    EXPECT_TRUE(ViewShows(Expected(p)));
}

TEST_F(Rest, AWarpByAnotherProgramIsShown) {
    ASSERT_TRUE(ViewShows(Expected({300, 300})));
    x_->WarpPointer(200, 250);
    EXPECT_TRUE(ViewShows(Expected({200, 250})));
}

TEST_F(Rest, ADrawingUnderAStillPointerIsShown) {
    ASSERT_TRUE(ViewShows(Expected({300, 300})));
    const Rect window{280, 290, 330, 320};
    x_->CreateWindow("under the pointer", window);
    const Rect source = ExpectedSource({300, 300}, 507, 308, 6, Screen());
    Bitmap expected = Expected({300, 300});
    for (int j = 0; j < 308; ++j)
        for (int i = 0; i < 507; ++i)
            if (window.Contains({source.left + i * source.Width() / 507,
                                 source.top + j * source.Height() / 308}))
                SetRgb(expected, i, j, 0xffffff);
    EXPECT_TRUE(ViewShows(expected));
}

}  // namespace
}  // namespace vistrel::e2e
