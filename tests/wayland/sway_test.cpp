// The screen-cast backend on sway (tests/wayland/with-sway-stack): the desktop's
// own portal (xdg-desktop-portal-wlr) casts the right output, X11-2 at
// 1280,0, and sends no cursor metadata. Where sway offers cursor sessions
// (1.11 and later) the pointer is followed through them, on both outputs; where
// it does not (Debian 12's 1.7), the view says it cannot be.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "logic/pass_geometry.h"
#include "platform/screen/portal/portal_screen.h"
#include "tests/support/images.h"
#include "tests/support/pattern.h"
#include "tests/support/stderr_capture.h"
#include "tests/support/wait.h"

namespace vistrel::wayland {
namespace {

using namespace std::chrono_literals;
using e2e::Mismatches;
using testing::kPatience;
using testing::NeverCame;
using testing::PatternArea;

const Rect kCast{1280, 0, 2560, 1024};  // the output the portal shares
const char* const kNoPointer = "This desktop does not tell programs where the pointer is.";

// Waits as wait.h does, with the event loop running: the backend hears the
// portal, PipeWire and the compositor through it.
bool Until(const std::function<bool()>& condition, std::chrono::milliseconds limit = kPatience) {
    return testing::WaitFor(
        [&] {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            return condition();
        },
        limit);
}

// What xdg-desktop-portal-wlr logged holds `text`.
bool PortalLogSays(const std::string& text) {
    std::ifstream log(std::getenv("VISTREL_XDPW_LOG"));
    for (std::string line; std::getline(log, line);)
        if (line.find(text) != std::string::npos) return true;
    return false;
}

bool NothingFor(std::chrono::milliseconds watch, const std::function<bool()>& happened) {
    return testing::WatchThatNothingHappens(watch, [&] {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return happened();
    });
}

// Puts sway's pointer at a place of its layout (sway counts from the layout's
// top-left corner, which is 0,0 while both outputs are on).
void PointerTo(Point p) {
    const std::string command = std::string(std::getenv("VISTREL_SWAYMSG")) +
                                " seat seat0 cursor set " + std::to_string(p.x) + " " +
                                std::to_string(p.y) + " >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

std::unique_ptr<PortalScreen> StartBackend() {
    PortalOptions options;
    options.followActivation = false;
    return CreatePortalScreenServices(std::move(options));
}

::testing::AssertionResult Shows(PortalScreen& screen) {
    Bitmap b;
    if (Until([&] { return screen.Capture({kCast.left, 0, kCast.left + 1, 1}, b); }))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no picture: " << screen.Problem();
}

// The source area a pass takes around `p`, and whether it is the pattern there.
std::string CopyAround(PortalScreen& screen, Point p) {
    const PassGeometry g = ComputePassGeometry(p, 507, 308, 6, screen.Displays().front());
    Bitmap source;
    if (!screen.Capture(g.sourceRect, source)) return "no capture: " + screen.Problem();
    std::string first;
    const int bad = Mismatches(source, PatternArea(g.sourceRect), &first);
    return bad == 0 ? "" : std::to_string(bad) + " pixels differ, first at " + first;
}

TEST(Sway, TheViewFollowsThePointerThroughCursorSessionsOnBothOutputs) {
    auto screen = StartBackend();
    ASSERT_TRUE(Shows(*screen));
    EXPECT_EQ(screen->Displays(), std::vector<Rect>{kCast});
    EXPECT_TRUE(PortalLogSays("option cursor_mode:1")) << "no pointer drawn into the picture";
    // On the cast output, its corners among them; then on the other one, where
    // the source is pushed back onto the cast output at the pointer's height.
    const Point places[] = {{1380, 100}, {1680, 300}, {2559, 1023}, {1280, 0},
                            {1920, 512}, {300, 700},  {1279, 200},  {2000, 40}};
    for (Point p : places) {
        PointerTo(p);
        EXPECT_TRUE(Until([&] { return screen->CursorPos() == p; }))
            << NeverCame("the pointer at " + std::to_string(p.x) + "," + std::to_string(p.y))
            << "; at " << screen->CursorPos().x << "," << screen->CursorPos().y;
        // The picture may lag the pointer: the pattern never moves, so any
        // picture of it is right, and the pointer is not drawn into it.
        std::string problem;
        EXPECT_TRUE(Until([&] { return (problem = CopyAround(*screen, p)).empty(); }))
            << "at " << p.x << "," << p.y << ": " << problem;
        EXPECT_EQ(screen->Problem(), "");
    }
}

TEST(Sway, AtRestNothingWakesThePassAndAMoveDoes) {
    auto screen = StartBackend();
    int reports = 0;
    ASSERT_TRUE(screen->SetChangeReceiver([&] { ++reports; }));
    ASSERT_TRUE(Shows(*screen));
    PointerTo({1500, 500});
    ASSERT_TRUE(Until([&] { return screen->CursorPos() == Point{1500, 500}; }));
    // Still: until the streams have been quiet a while.
    auto buffers = [&] {
        const PortalScreen::Counts c = screen->BufferCounts();
        return c.frames + c.cursorOnly;
    };
    std::uint64_t before = buffers();
    ASSERT_TRUE(Until([&] {
        if (!NothingFor(500ms, [&] { return buffers() != before; })) {
            before = buffers();
            return false;
        }
        return true;
    }));
    screen->CursorPos();
    screen->ForgetChanges();
    ASSERT_TRUE(screen->WaitForChange());
    // A wake without a buffer would be the cursor sessions' (or a poll's).
    EXPECT_TRUE(NothingFor(2s, [&] { return reports > 0 && buffers() == before; }))
        << reports << " wakes with no new buffer";
    // A move wakes a resting pass.
    ASSERT_TRUE(Until([&] {
        screen->CursorPos();
        screen->ForgetChanges();
        return screen->WaitForChange();
    }));
    const int rested = reports;
    PointerTo({1510, 520});
    EXPECT_TRUE(Until([&] { return reports == rested + 1; })) << NeverCame("the move's wake");
    EXPECT_TRUE(Until([&] { return screen->CursorPos() == Point{1510, 520}; }));
}

// An output that goes takes its cursor session with it; the others still follow.
TEST(Sway, AnOutputThatGoesLeavesThePointerFollowedOnTheOthers) {
    auto screen = StartBackend();
    ASSERT_TRUE(Shows(*screen));
    PointerTo({300, 300});
    ASSERT_TRUE(Until([&] { return screen->CursorPos() == Point{300, 300}; }));
    const std::string disable =
        std::string(std::getenv("VISTREL_SWAYMSG")) + " output X11-1 disable >/dev/null";
    ASSERT_EQ(std::system(disable.c_str()), 0);
    for (Point p : {Point{1500, 300}, Point{2400, 900}}) {
        // sway places the pointer relative to the layout's bounds, which now
        // begin where X11-2 does.
        PointerTo({p.x - kCast.left, p.y});
        EXPECT_TRUE(Until([&] { return screen->CursorPos() == p; }))
            << NeverCame("the pointer at " + std::to_string(p.x) + "," + std::to_string(p.y));
        EXPECT_EQ(screen->Problem(), "");
    }
}

// Without cursor sessions (Debian 12's sway 1.7): the pointer drawn into the
// picture is asked for, as before. Where the portal casts, the view stays at
// the middle of the output and says why; Debian 12's portal (0.7) casts
// nothing without DMA-BUF, which this machine lacks, and then the view says
// that instead. Either way the backend says what it met, and goes on.
TEST(SwayWithoutCursorSessions, AsksForThePointerInThePictureAndSaysWhatItGot) {
    testing::StderrCapture errors;
    auto screen = StartBackend();
    ASSERT_TRUE(Until([&] { return screen->CurrentState() != PortalScreen::State::Starting; }))
        << NeverCame("an answer from the portal");
    EXPECT_NE(errors.Text().find("tavorix: screen cast: the pointer is not followed (the "
                                 "compositor offers no cursor sessions"),
              std::string::npos)
        << errors.Text();
    EXPECT_TRUE(PortalLogSays("option cursor_mode:2")) << "the pointer in the picture";
    if (screen->CurrentState() == PortalScreen::State::Running) {
        ASSERT_TRUE(Shows(*screen));
        PointerTo({1500, 500});
        const Point middle{(kCast.left + kCast.right) / 2, (kCast.top + kCast.bottom) / 2};
        EXPECT_TRUE(NothingFor(1s, [&] { return !(screen->CursorPos() == middle); }));
        EXPECT_EQ(screen->Problem(), kNoPointer);
    } else {
        EXPECT_EQ(screen->CurrentState(), PortalScreen::State::Failed);
        Bitmap source;
        EXPECT_FALSE(screen->Capture({kCast.left, 0, kCast.left + 16, 16}, source));
        EXPECT_EQ(screen->Problem(), "The desktop could not share the screen.");
        std::printf("sway 1.7: its portal shared nothing (%s)\n", errors.Text().c_str());
    }
}

}  // namespace
}  // namespace vistrel::wayland

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
