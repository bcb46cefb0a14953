// The X11 screen's knowledge of what changed, on a real X server: a drawing over
// the area last read is known by the start of the next pass, one elsewhere is not
// a change of it.
#include <gtest/gtest.h>

#include <string>

#include "platform/screen/x11/x11_screen.h"
#include "tests/support/x_session.h"

namespace vistrel::e2e {
namespace {

TEST(X11Damage, ADrawingOverTheAreaReadIsKnownByTheNextPass) {
    XSession x;
    std::string whyNot;
    const std::unique_ptr<ScreenServices> screen = CreateX11ScreenServices(&whyNot);
    ASSERT_TRUE(screen) << whyNot;
    const Rect area{100, 100, 200, 200};
    Bitmap image;
    ASSERT_TRUE(screen->Capture(area, image));
    // A pass starts by asking where the pointer is; that answer comes after the
    // server's reports of everything drawn before it.
    screen->CursorPos();
    EXPECT_TRUE(screen->Unchanged(area));
    EXPECT_FALSE(screen->Unchanged({100, 100, 201, 200})) << "not the area read";

    x.CreateWindow("beside the area", {300, 300, 340, 340});
    screen->CursorPos();
    EXPECT_TRUE(screen->Unchanged(area)) << "a drawing elsewhere";

    x.CreateWindow("over the area", {150, 150, 190, 190});
    screen->CursorPos();
    EXPECT_FALSE(screen->Unchanged(area)) << "seen right after the pointer query";

    // Read again; a later drawing is seen without a query too, once the last
    // query is a while ago and the connection itself is read.
    ASSERT_TRUE(screen->Capture(area, image));
    screen->CursorPos();
    ASSERT_TRUE(screen->Unchanged(area));
    x.CreateWindow("over it again", {110, 110, 130, 130});
    EXPECT_TRUE(testing::WaitFor([&] { return !screen->Unchanged(area); }))
        << testing::NeverCame("the drawing over the area, seen without a query");
}

}  // namespace
}  // namespace vistrel::e2e
