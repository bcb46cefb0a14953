// The screen-cast backend's change reports: a receiver that waits hears, once,
// of a pointer move, a new picture and the end of the cast, and of nothing
// while the desktop is still. Runs in the stacks of portal_test.cpp's groups.
#include <gtest/gtest.h>

#include <memory>

#include "platform/screen/portal/portal_screen.h"
#include "tests/wayland/portal_control.h"

namespace vistrel::wayland {
namespace {

class Changes {
  public:
    Changes() {
        PortalOptions options;
        options.followActivation = false;
        screen = CreatePortalScreenServices(std::move(options));
        receiving = screen->SetChangeReceiver([this] { ++reports; });
    }

    // Waits for the first pictures, and until the streams have been still a while.
    ::testing::AssertionResult Ready() {
        Bitmap b;
        if (!WaitFor([&] { return screen->Capture({0, 0, 1, 1}, b); }))
            return ::testing::AssertionFailure() << NeverCame("a picture of the desktop");
        if (!AwaitStillness([&] { return Buffers(); }))
            return ::testing::AssertionFailure() << NeverCame("a moment without new buffers");
        return ::testing::AssertionSuccess();
    }

    // Taken so far, with a picture or with the pointer alone.
    std::uint64_t Buffers() const {
        const PortalScreen::Counts c = screen->BufferCounts();
        return c.frames + c.cursorOnly;
    }

    // As a pass does: the pointer, then the changes it shows are forgotten.
    void Pass() {
        screen->CursorPos();
        screen->ForgetChanges();
    }

    std::unique_ptr<PortalScreen> screen;
    bool receiving = false;
    int reports = 0;
};

TEST(TwoMonitors, AWaitingReceiverHearsOnceOfAMoveAPictureAndTheEnd) {
    PortalControl portal([](const std::string& m) { ADD_FAILURE() << m; });
    Changes c;
    ASSERT_TRUE(c.receiving);
    ASSERT_TRUE(c.Ready());
    c.Pass();
    ASSERT_TRUE(c.screen->WaitForChange());
    EXPECT_TRUE(WatchThatNothingHappens(1s, [&] { return c.reports != 0; })) << "nothing came";

    portal.MovePointer(300, 300);
    EXPECT_TRUE(WaitFor([&] { return c.reports == 1; })) << NeverCame("the report of a move");
    // The next move comes in, and is not reported: once, until the next wait.
    const std::uint64_t moved = c.Buffers();
    portal.MovePointer(310, 300);
    ASSERT_TRUE(WaitFor([&] { return c.Buffers() > moved; })) << NeverCame("the next move");
    EXPECT_TRUE(WatchThatNothingHappens(1s, [&] { return c.reports != 1; }))
        << "once, until the next wait";

    // What came while nobody waited is found by the next wait.
    c.Pass();
    const std::uint64_t buffers = c.Buffers();
    portal.MovePointer(320, 300);
    ASSERT_TRUE(WaitFor([&] { return c.Buffers() > buffers; }))
        << NeverCame("the move while nobody waited");
    EXPECT_FALSE(c.screen->WaitForChange());
    EXPECT_EQ(c.reports, 1);

    c.Pass();
    ASSERT_TRUE(c.screen->WaitForChange());
    portal.TellSources(QStringLiteral("format RGBx"));  // the streams send new pictures
    EXPECT_TRUE(WaitFor([&] { return c.reports == 2; })) << NeverCame("the report of a picture");

    ASSERT_TRUE(c.Ready());  // the new format's first pictures are all in
    c.Pass();
    ASSERT_TRUE(c.screen->WaitForChange());
    portal.CloseSessions();
    EXPECT_TRUE(WaitFor([&] { return c.reports == 3; }))
        << NeverCame("the report of the end of the cast");
}

TEST(Mutter, AStillDesktopSendsNothingAndAMoveIsHeard) {
    PortalControl portal([](const std::string& m) { ADD_FAILURE() << m; });
    Changes c;
    ASSERT_TRUE(c.Ready());
    c.Pass();
    ASSERT_TRUE(c.screen->WaitForChange());
    EXPECT_TRUE(WatchThatNothingHappens(1500ms, [&] { return c.reports != 0; }))
        << "mutter sent something while nothing moved";
    portal.MovePointer(500, 400);
    EXPECT_TRUE(WaitFor([&] { return c.reports == 1; })) << NeverCame("the report of the move");
    EXPECT_TRUE(WaitFor([&] {
        return c.screen->CursorPos() == Point{500, 400};
    })) << NeverCame("the pointer at 500,400");
}

// Before any stream exists, the cast's state is all there is to tell of.
TEST(NoPortal, AWaitingReceiverHearsThatThereIsNone) {
    Changes c;
    ASSERT_EQ(c.screen->CurrentState(), PortalScreen::State::Starting);
    c.Pass();
    ASSERT_TRUE(c.screen->WaitForChange());
    EXPECT_TRUE(WaitFor([&] { return c.reports == 1; })) << NeverCame("the report of the state");
    EXPECT_EQ(c.screen->CurrentState(), PortalScreen::State::NoPortal);
}

}  // namespace
}  // namespace vistrel::wayland
