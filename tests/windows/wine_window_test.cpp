// tavorix.exe under wine with a window manager (openbox) framing its window:
// stay on top reaches the window manager, and the view is where it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/support/images.h"
#include "tests/windows/wine_program_session.h"

namespace vistrel::e2e {
namespace {

// True when name is one of names; the tests use it to look for _NET_WM_STATE_ABOVE among the
// states the window manager has set.
bool Has(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

class WineManaged : public WineProgramTest {
  protected:
    // Starts the program placed at 100,80, then waits until openbox has framed the window: index 2
    // of the frame extents is the top one, above zero once the title bar is drawn.
    void StartWith(std::map<std::string, std::string> values) {
        ASSERT_TRUE(StartPlaced(std::move(values), 100, 80))
            << "the program's window did not appear";
        ASSERT_TRUE(
            testing::WaitFor([&] { return x_->FrameExtents(window_)[2] > 0; }, kWineReaction))
            << testing::NeverCame("the title bar openbox draws", kWineReaction);
    }
    // A key to the window, which the window manager activates first.
    void KeyToWindow(const char* keysym) {
        // The key is sent only once the window is active, so that it reaches our window and not
        // another.
        x_->Activate(window_);
        ASSERT_TRUE(testing::WaitFor([&] { return IsActive(window_); }, kWineReaction))
            << testing::NeverCame("the window active", kWineReaction);
        x_->PressKey(keysym);
    }
    ::testing::AssertionResult AboveBecomes(bool above) {
        // Polls the window manager's states until the above flag matches; an AssertionResult lets
        // callers EXPECT_TRUE it and still get the message.
        if (testing::WaitFor(
                [&] { return Has(x_->WmState(window_), "_NET_WM_STATE_ABOVE") == above; },
                kWineReaction))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << testing::NeverCame(
                   above ? "the window kept above" : "the window let go", kWineReaction);
    }
};

TEST_F(WineManaged, TheFramedWindowsViewShowsThePlainZoom) {
    StartWith({});
    // Each pointer position's view is compared with plain pixel blocks made from the screen around
    // it; first carries the first difference for the message.
    for (Point p : {Point{900, 700}, Point{1279, 1023}}) {
        std::string first;
        EXPECT_EQ(PointAndCompare(
                      p, PlainExpected(ExpectedSource(p, 507, 308, 6, Screen()), 507, 308), &first),
                  0)
            << "pointer " << p.x << "," << p.y << ": " << first;
    }
}

TEST_F(WineManaged, SKeepsTheWindowAboveOthersAndAgainLetsItGo) {
    StartWith({});
    EXPECT_FALSE(Has(x_->WmState(window_), "_NET_WM_STATE_ABOVE"));
    KeyToWindow("s");
    EXPECT_TRUE(AboveBecomes(true));
    // Keeping the window on top must not make a new window: the one titled Vistrel is still ours.
    EXPECT_EQ(x_->FindWindows("Vistrel"), std::vector<XWindow>{window_}) << "the same window";

    // Above a window that is activated later.
    const XWindow other = x_->CreateWindow("Other", {50, 50, 750, 650});
    // Activated once openbox manages it.
    ASSERT_TRUE(testing::WaitFor(
        [&] {
            // The other window shows in the stacking list once openbox manages it, and only then
            // is it activated.
            const std::vector<XWindow> stack = x_->Stacking();
            return std::find(stack.begin(), stack.end(), other) != stack.end();
        },
        kWineReaction))
        << testing::NeverCame("the other window managed", kWineReaction);
    x_->Activate(other);
    std::vector<XWindow> stack;
    EXPECT_TRUE(testing::WaitFor(
        [&] {
            stack = x_->Stacking();
            const auto ours = std::find(stack.begin(), stack.end(), window_);
            const auto theirs = std::find(stack.begin(), stack.end(), other);
            // A later place in the list is taken as higher: ours must stay above the other even
            // while the other is active.
            return IsActive(other) && ours != stack.end() && theirs != stack.end() && ours > theirs;
        },
        kWineReaction))
        << testing::NeverCame("ours above the active window", kWineReaction);

    KeyToWindow("s");
    EXPECT_TRUE(AboveBecomes(false));
}

TEST_F(WineManaged, StartsAboveWhenStoredSoAndEscapeSavesIt) {
    StartWith({{"OnTop", "1"}});
    EXPECT_TRUE(AboveBecomes(true));
    KeyToWindow("Escape");
    // Escape ends the program with status 0, saving its values as strings.
    ASSERT_EQ(AwaitExit(), 0);
    const auto stored = Prefix().Values(kUserKey);
    // Checked first, so that the at() calls below find OnTop.
    ASSERT_TRUE(stored.count("OnTop"));
    EXPECT_EQ(stored.at("OnTop"), (RegistryValue{"REG_SZ", "1"}));
    // Left and Top are saved as the place it was started at.
    EXPECT_EQ(stored.at("Left"), (RegistryValue{"REG_SZ", "100"}));
    EXPECT_EQ(stored.at("Top"), (RegistryValue{"REG_SZ", "80"}));
}

}  // namespace
}  // namespace vistrel::e2e
