// The screen-cast backend against a live desktop stack (tests/wayland/
// with-wayland-stack): mutter's own monitor, or PipeWire sources of the test's,
// served by the test's portal. Each test group runs under its own stack; the
// test names say which (see tests/CMakeLists.txt).
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QSettings>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "logic/pass_geometry.h"
#include "mag/view_renderer.h"
#include "platform/screen/choice/screen_choice.h"
#include "platform/screen/portal/portal_screen.h"
#include "resample/filters.h"
#include "resample/rescale.h"
#include "settings/screen_cast_token.h"
#include "tests/support/images.h"
#include "tests/support/pattern.h"
#include "tests/support/settings_path.h"
#include "tests/support/stderr_capture.h"
#include "tests/wayland/portal_control.h"

namespace vistrel::wayland {
namespace {

using e2e::Mismatches;
using e2e::PlainExpected;
using testing::ColourValueOfRgb;
using testing::PatternRgb;
using testing::SetRgb;

// ---- helpers ----

// One pass's picture, as the main window makes it: the source read and zoomed.
RenderResult RenderView(ScreenServices& screen, const PassGeometry& g, bool interpolate,
                        Bitmap& source, Bitmap& view) {
    const RenderResult r = CaptureSource(screen, g, source);
    if (r == RenderResult::Drawn) ZoomInto(source, view, interpolate, false, g.markerPos);
    return r;
}

// The desktop as the pattern paints it where a monitor is, black elsewhere.
Bitmap Expected(const Rect& area, const std::vector<Rect>& monitors) {
    Bitmap image(area.Width(), area.Height());
    for (int y = 0; y < area.Height(); ++y)
        for (int x = 0; x < area.Width(); ++x) {
            const Point p{area.left + x, area.top + y};
            bool shown = false;
            for (const Rect& m : monitors) shown = shown || m.Contains(p);
            SetRgb(image, x, y, shown ? PatternRgb(p.x, p.y) : 0);
        }
    return image;
}

// The test's portal; a call it refuses fails the test.
class TestPortal : public PortalControl {
  public:
    TestPortal() : PortalControl([](const std::string& m) { ADD_FAILURE() << m; }) {}
};

bool SameBytes(const Bitmap& a, const Bitmap& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
    for (int y = 0; y < a.Height(); ++y)
        if (std::memcmp(a.ScanLine(y), b.ScanLine(y), static_cast<std::size_t>(3) * a.Width()))
            return false;
    return true;
}

std::unique_ptr<PortalScreen> StartBackend(PortalOptions options = {}) {
    options.followActivation = false;
    return CreatePortalScreenServices(std::move(options));
}

// Waits until the backend shows the desktop.
::testing::AssertionResult Shows(PortalScreen& screen) {
    Bitmap b;
    if (WaitFor([&] { return screen.Capture({0, 0, 1, 1}, b); }))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << NeverCame("a picture of the desktop") << "; the backend says: " << screen.Problem();
}

// Waits until the backend's state is `state`.
::testing::AssertionResult Becomes(PortalScreen& screen, PortalScreen::State state,
                                   const std::string& what) {
    if (WaitFor([&] { return screen.CurrentState() == state; }))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << NeverCame(what) << "; the backend says: " << screen.Problem();
}

// Waits until every monitor has shown its first picture.
::testing::AssertionResult ShowsEach(PortalScreen& screen, const std::vector<Rect>& monitors) {
    for (const Rect& m : monitors) {
        const Rect corner{m.left, m.top, m.left + 8, m.top + 8};
        Bitmap b;
        std::string first;
        if (!WaitFor([&] {
                return screen.Capture(corner, b) &&
                       Mismatches(b, Expected(corner, monitors), &first) == 0;
            }))
            return ::testing::AssertionFailure()
                   << NeverCame("the pattern in the picture of the monitor at " +
                                std::to_string(m.left) + "," + std::to_string(m.top))
                   << "; " << screen.Problem() << " " << first;
    }
    return ::testing::AssertionSuccess();
}

// Waits until no stream has sent a picture for a while (sources may send their
// first picture twice while the link comes up).
::testing::AssertionResult AwaitStillPictures(PortalScreen& screen) {
    if (AwaitStillness([&] { return screen.BufferCounts().frames; }))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << NeverCame("a moment without new pictures");
}

// Moves the pointer and waits until the backend reports it there.
::testing::AssertionResult PointerTo(PortalScreen& screen, TestPortal& portal, Point p) {
    portal.MovePointer(p.x, p.y);
    if (WaitFor([&] { return screen.CursorPos() == p; })) return ::testing::AssertionSuccess();
    const Point got = screen.CursorPos();
    return ::testing::AssertionFailure()
           << NeverCame("the pointer at " + std::to_string(p.x) + "," + std::to_string(p.y))
           << "; it is at " << got.x << "," << got.y;
}

const Rect kMonitor{0, 0, 1280, 1024};

// ---- mutter's monitor ----

TEST(Mutter, SessionAsksForMonitorsWithThePointerAndKeepsTheChoice) {
    TestPortal portal;
    auto screen = StartBackend();
    ASSERT_TRUE(Shows(*screen));
    EXPECT_STREQ(screen->Name(), "portal");
    EXPECT_EQ(screen->Displays(), std::vector<Rect>{kMonitor});
    const QVariantMap options = portal.LastSelectOptions();
    EXPECT_EQ(options.value("types").toUInt(), 1u);  // monitors
    EXPECT_TRUE(options.value("multiple").toBool());
    EXPECT_EQ(options.value("cursor_mode").toUInt(), 4u);  // metadata
    EXPECT_EQ(options.value("persist_mode").toUInt(), 2u);
    EXPECT_FALSE(options.contains("restore_token"));
    EXPECT_FALSE(screen->RestoreToken().empty());
}

// Pointer positions, the corners and edges among them (the source clamps there).
const Point kPlaces[] = {{300, 300},  {0, 0},       {42, 200}, {1279, 100},
                         {100, 1023}, {1279, 1023}, {650, 10}};

TEST(Mutter, PlainViewIsPixelExactWhereverThePointerIs) {
    TestPortal portal;
    auto screen = StartBackend();
    ASSERT_TRUE(Shows(*screen));
    for (Point p : kPlaces) {
        ASSERT_TRUE(PointerTo(*screen, portal, p));
        const PassGeometry g = ComputePassGeometry(p, 507, 308, 6, screen->Displays().front());
        Bitmap source, view(507, 308);
        ASSERT_EQ(RenderView(*screen, g, false, source, view), RenderResult::Drawn)
            << screen->Problem();
        std::string first;
        EXPECT_EQ(Mismatches(source, Expected(g.sourceRect, {kMonitor}), &first), 0)
            << "source at " << p.x << "," << p.y << ": " << first;
        EXPECT_EQ(Mismatches(view, PlainExpected(g.sourceRect, 507, 308), &first), 0)
            << "view at " << p.x << "," << p.y << ": " << first;
        EXPECT_TRUE(kMonitor.Contains({g.sourceRect.left, g.sourceRect.top}));
        EXPECT_EQ(screen->PixelColour(p), ColourValueOfRgb(PatternRgb(p.x, p.y)));
    }
}

TEST(Mutter, InterpolatedViewIsTheRescaleOfTheSameArea) {
    TestPortal portal;
    auto screen = StartBackend();
    ASSERT_TRUE(Shows(*screen));
    for (Point p : {Point{300, 300}, Point{0, 0}, Point{1279, 1023}}) {
        ASSERT_TRUE(PointerTo(*screen, portal, p));
        const PassGeometry g = ComputePassGeometry(p, 507, 308, 4, screen->Displays().front());
        Bitmap source, view(507, 308);
        ASSERT_EQ(RenderView(*screen, g, true, source, view), RenderResult::Drawn);
        Bitmap pattern = Expected(g.sourceRect, {kMonitor}), expected(507, 308);
        const FilterEntry& lanczos = FilterFor(Filter::Lanczos3);
        FilteredRescale(pattern, expected, lanczos.kernel, lanczos.support);
        EXPECT_TRUE(SameBytes(view, expected)) << "at " << p.x << "," << p.y;
    }
}

TEST(Mutter, AreasOffTheMonitorComeBackBlack) {
    auto screen = StartBackend();
    ASSERT_TRUE(Shows(*screen));
    const Rect areas[] = {{-20, -10, 30, 25}, {1270, 1000, 1300, 1040}, {2000, 50, 2010, 60}};
    for (const Rect& a : areas) {
        Bitmap got;
        ASSERT_TRUE(screen->Capture(a, got));
        std::string first;
        EXPECT_EQ(Mismatches(got, Expected(a, {kMonitor}), &first), 0)
            << a.left << "," << a.top << ": " << first;
    }
    EXPECT_EQ(screen->PixelColour({-1, 5}), 0u);
}

TEST(Mutter, BuffersWithOnlyThePointerMoveItAndKeepThePicture) {
    TestPortal portal;
    auto screen = StartBackend();
    ASSERT_TRUE(Shows(*screen));
    ASSERT_TRUE(PointerTo(*screen, portal, {500, 500}));
    const PortalScreen::Counts before = screen->BufferCounts();
    // Every move must be followed, whether mutter sends it with a picture or not.
    for (int i = 1; i <= 12; ++i)
        ASSERT_TRUE(PointerTo(*screen, portal, {500 + 37 * i, 500 - 29 * i}));
    // Whether mutter sends a move without a picture depends on its redraw timing;
    // the test's own source always does (TwoMonitors.PointerIsPlacedByTheStreamItIsOn).
    const PortalScreen::Counts after = screen->BufferCounts();
    ::testing::Test::RecordProperty("moves_without_picture",
                                    static_cast<int>(after.cursorOnly - before.cursorOnly));
    const Rect area{600, 300, 700, 400};
    Bitmap got;
    ASSERT_TRUE(screen->Capture(area, got));
    std::string first;
    EXPECT_EQ(Mismatches(got, Expected(area, {kMonitor}), &first), 0) << first;
}

TEST(Mutter, DeclinedIsAskedAgainOnlyAtTheNextActivation) {
    TestPortal portal;
    portal.SetAnswer(1);
    const uint startsBefore = portal.Sessions().starts;
    auto screen = StartBackend();
    screen->WindowActivation(false);  // the desktop's dialog takes the focus
    ASSERT_TRUE(Becomes(*screen, PortalScreen::State::Declined, "the state Declined"));
    Bitmap got;
    EXPECT_FALSE(screen->Capture({0, 0, 10, 10}, got));
    EXPECT_EQ(screen->Problem(),
              "Screen sharing was declined; activate this window to be asked again.");
    screen->WindowActivation(true);  // the focus comes back as the dialog closes
    EXPECT_TRUE(WatchThatNothingHappens(1s, [&] {
        return portal.Sessions().starts != startsBefore + 1 ||
               screen->CurrentState() != PortalScreen::State::Declined;
    }));
    EXPECT_EQ(portal.Sessions().starts, startsBefore + 1) << "asked again without the user";
    EXPECT_EQ(screen->CurrentState(), PortalScreen::State::Declined);

    portal.SetAnswer(0);
    screen->WindowActivation(false);  // the user goes elsewhere and comes back
    screen->WindowActivation(true);
    ASSERT_TRUE(Shows(*screen));
    EXPECT_EQ(portal.Sessions().starts, startsBefore + 2);
    // Declined sessions are closed, not left behind.
    EXPECT_EQ(portal.Sessions().open, 1u);
}

// Each answer the desktop can give: one line in the view, one on standard error,
// and declining told apart from a desktop that failed.
TEST(Mutter, EachRefusalIsToldInTheViewAndOnStandardError) {
    struct Case {
        uint response;
        PortalScreen::State state;
        const char* view;
        const char* line;
    };
    const Case cases[] = {
        {1, PortalScreen::State::Declined,
         "Screen sharing was declined; activate this window to be asked again.",
         "tavorix: screen cast: sharing was declined or cancelled\n"},
        {2, PortalScreen::State::Failed, "The desktop could not share the screen.",
         "tavorix: screen cast: the desktop could not start sharing the screen (Start failed, "
         "response 2)\n"},
    };
    TestPortal portal;
    for (const Case& c : cases) {
        portal.SetAnswer(c.response);
        testing::StderrCapture errors;
        auto screen = StartBackend();
        ASSERT_TRUE(Becomes(*screen, c.state, "the state for the answer"))
            << "response " << c.response;
        Bitmap got;
        EXPECT_FALSE(screen->Capture({0, 0, 10, 10}, got));
        EXPECT_EQ(screen->Problem(), c.view);
        EXPECT_FALSE(screen->Capture({0, 0, 10, 10}, got));  // said once, not at every pass
        EXPECT_EQ(errors.Text(), c.line);
    }
    portal.SetAnswer(0);
}

// The pointer as metadata where the desktop offers it; else drawn into the
// picture, so that the view shows it at least; hidden only where nothing else is
// offered.
TEST(Mutter, AsksForThePointerInTheBestFormOffered) {
    TestPortal portal;
    const std::pair<uint, uint> offeredAndAsked[] = {{7, 4}, {5, 4}, {4, 4},
                                                     {3, 2}, {2, 2}, {1, 1}};
    for (auto [offered, asked] : offeredAndAsked) {
        portal.SetCursorModes(offered);
        auto screen = StartBackend();
        ASSERT_TRUE(WaitFor([&] {
            return screen->CurrentState() != PortalScreen::State::Starting;
        })) << NeverCame("the end of the start, offered " + std::to_string(offered));
        EXPECT_EQ(portal.LastSelectOptions().value("cursor_mode").toUInt(), asked)
            << "offered " << offered;
    }
    portal.SetCursorModes(7);
}

TEST(Mutter, RestoreTokenGoesBackToThePortalAndSessionsCloseWithTheBackend) {
    TestPortal portal;
    const TestPortal::Counts before = portal.Sessions();
    std::string stored;
    {
        PortalOptions options;
        options.tokenChanged = [&](const std::string& t) { stored = t; };
        auto screen = StartBackend(options);
        ASSERT_TRUE(Shows(*screen));
        EXPECT_EQ(portal.Sessions().open, before.open + 1);
    }
    ASSERT_FALSE(stored.empty());
    EXPECT_TRUE(WaitFor([&] { return portal.Sessions().closed == before.closed + 1; }))
        << NeverCame("the session closed at the portal");
    PortalOptions options;
    options.restoreToken = stored;
    auto screen = StartBackend(options);
    ASSERT_TRUE(Shows(*screen));
    EXPECT_EQ(portal.LastSelectOptions().value("restore_token").toString().toStdString(), stored);
    EXPECT_NE(screen->RestoreToken(), stored);  // the portal gives a new one each time
}

TEST(Mutter, RestoreTokenIsKeptInItsOwnSettingsSection) {
    // The program's own selection: the token goes to [ScreenCast] and comes back.
    const std::filesystem::path config =
        std::filesystem::path(std::getenv("VISTREL_STACK_DIR")) / "config";
    testing::WriteSettingsIn(config, "[General]\nMagnification=5\n");
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    setenv("VISTREL_SCREEN", "portal", 1);
    TestPortal portal;
    std::string first;
    {
        auto screen = CreateScreenServices({LoadScreenCastToken(), SaveScreenCastToken});
        ASSERT_STREQ(screen->Name(), "portal");
        ASSERT_TRUE(WaitFor([&] {
            Bitmap b;
            return screen->Capture({0, 0, 1, 1}, b);
        })) << NeverCame("a picture of the desktop");
        first = LoadScreenCastToken();
        EXPECT_FALSE(first.empty());
    }
    {
        auto screen = CreateScreenServices({LoadScreenCastToken(), SaveScreenCastToken});
        ASSERT_TRUE(WaitFor([&] {
            Bitmap b;
            return screen->Capture({0, 0, 1, 1}, b);
        })) << NeverCame("a picture of the desktop at the second start");
    }
    EXPECT_EQ(portal.LastSelectOptions().value("restore_token").toString().toStdString(), first);
    QSettings file(QString::fromStdString(testing::SettingsFileIn(config.string())),
                   QSettings::IniFormat);
    EXPECT_EQ(file.value("Magnification").toInt(), 5);  // the other settings stay
    EXPECT_FALSE(file.value("ScreenCast/RestoreToken").toString().isEmpty());
    unsetenv("VISTREL_SCREEN");
}

// Run alone: it ends the compositor, at once, as a crash does (mutter 43 does not
// finish a SIGTERM while it casts).
TEST(MutterEnds, TheViewSaysTheStreamStopped) {
    auto screen = StartBackend();
    ASSERT_TRUE(Shows(*screen));
    const char* pid = std::getenv("MUTTER_PID");
    ASSERT_NE(pid, nullptr);
    ASSERT_EQ(kill(std::atoi(pid), SIGKILL), 0);
    Bitmap got;
    ASSERT_TRUE(WaitFor([&] {
        return !screen->Capture({0, 0, 10, 10}, got);
    })) << NeverCame("the end of the pictures");
    EXPECT_EQ(screen->Problem(), "The desktop stopped sharing the screen.");
    EXPECT_EQ(screen->CurrentState(), PortalScreen::State::Stopped);
    // The program goes on: the pointer and the displays still answer.
    screen->CursorPos();
    EXPECT_FALSE(screen->Displays().empty());
}

// ---- two monitors of the test's own ----

const std::vector<Rect> kTwoMonitors{{0, 0, 1280, 1024}, {1280, 200, 1920, 680}};

TEST(TwoMonitors, DisplaysAndPicturesComeFromBothStreams) {
    auto screen = StartBackend();
    ASSERT_TRUE(ShowsEach(*screen, kTwoMonitors));
    EXPECT_EQ(screen->Displays(), kTwoMonitors);
    // Across the seam, above the second monitor (black), and on it alone.
    const Rect areas[] = {{1200, 150, 1400, 300}, {1270, 600, 1290, 700}, {1800, 600, 1930, 690}};
    for (const Rect& a : areas) {
        Bitmap got;
        ASSERT_TRUE(WaitFor([&] {
            std::string first;
            return screen->Capture(a, got) &&
                   Mismatches(got, Expected(a, kTwoMonitors), &first) == 0;
        })) << NeverCame("the pattern at " + std::to_string(a.left) + "," + std::to_string(a.top));
    }
}

TEST(TwoMonitors, PointerIsPlacedByTheStreamItIsOn) {
    TestPortal portal;
    auto screen = StartBackend();
    ASSERT_TRUE(ShowsEach(*screen, kTwoMonitors));
    ASSERT_TRUE(AwaitStillPictures(*screen));
    const PortalScreen::Counts before = screen->BufferCounts();
    for (Point p : {Point{1500, 300}, Point{100, 100}, Point{1919, 679}, Point{1279, 1023},
                    Point{1280, 200}}) {
        ASSERT_TRUE(PointerTo(*screen, portal, p));
        const PassGeometry g =
            ComputePassGeometry(p, 507, 308, 6, DisplayUnderPointer(p, screen->Displays()));
        Bitmap source;
        ASSERT_TRUE(screen->Capture(g.sourceRect, source));
        std::string first;
        EXPECT_EQ(Mismatches(source, Expected(g.sourceRect, kTwoMonitors), &first), 0)
            << "at " << p.x << "," << p.y << ": " << first;
    }
    // The source sends every move as a buffer without picture (size 0, marked
    // corrupted) over otherwise blank buffers: taken as pictures, they would
    // have blacked out the captures above.
    const PortalScreen::Counts after = screen->BufferCounts();
    EXPECT_GE(after.cursorOnly, before.cursorOnly + 5);
    EXPECT_EQ(after.frames, before.frames);
}

TEST(TwoMonitors, FollowsAFormatChange) {
    TestPortal portal;
    auto screen = StartBackend();
    ASSERT_TRUE(ShowsEach(*screen, kTwoMonitors));
    // Red and blue change places in memory: read the old way, the pattern's
    // colours would come back swapped.
    const std::uint64_t frames = screen->BufferCounts().frames;
    portal.TellSources(QStringLiteral("format RGBx"));
    // PipeWire 0.3.65 sometimes stops calling a driving source after it changed
    // format (the source's own process callback is no longer called): one of the
    // two monitors is enough.
    ASSERT_TRUE(WaitFor([&] { return screen->BufferCounts().frames > frames; }))
        << NeverCame("a new picture after the change");
    // The other monitor's new picture may come later, or never: every read
    // while it may come must show the pattern across both.
    const Rect area{1200, 150, 1400, 300};
    Bitmap got;
    std::string first;
    EXPECT_TRUE(WatchThatNothingHappens(2s, [&] {
        return !screen->Capture(area, got) ||
               Mismatches(got, Expected(area, kTwoMonitors), &first) != 0;
    })) << first;
}

TEST(TwoMonitors, AnAreaIsUnchangedUntilANewPictureComes) {
    TestPortal portal;
    auto screen = StartBackend();
    ASSERT_TRUE(ShowsEach(*screen, kTwoMonitors));
    ASSERT_TRUE(AwaitStillPictures(*screen));
    const Rect area{1200, 150, 1400, 300};
    Bitmap got;
    ASSERT_TRUE(screen->Capture(area, got));
    EXPECT_TRUE(screen->Unchanged(area));
    EXPECT_FALSE(screen->Unchanged({1200, 150, 1400, 301}));  // not the area last read
    screen->PixelColour({5, 5});  // a single pixel is no capture of the area
    EXPECT_TRUE(screen->Unchanged(area));
    portal.MovePointer(300, 300);  // moves come without pictures
    ASSERT_TRUE(WaitFor([&] {
        return screen->CursorPos() == Point{300, 300};
    })) << NeverCame("the pointer at 300,300");
    EXPECT_TRUE(screen->Unchanged(area));
    const std::uint64_t frames = screen->BufferCounts().frames;
    portal.TellSources(QStringLiteral("format RGBx"));
    ASSERT_TRUE(WaitFor([&] { return screen->BufferCounts().frames > frames; }))
        << NeverCame("a new picture after the change");
    EXPECT_FALSE(screen->Unchanged(area));
}

TEST(TwoMonitors, EndedByTheDesktopAndStartedAgainOnActivation) {
    TestPortal portal;
    auto screen = StartBackend();
    ASSERT_TRUE(ShowsEach(*screen, kTwoMonitors));
    portal.CloseSessions();
    Bitmap got;
    ASSERT_TRUE(WaitFor([&] {
        return !screen->Capture({0, 0, 10, 10}, got);
    })) << NeverCame("the end of the pictures");
    EXPECT_EQ(screen->Problem(), "The desktop stopped sharing the screen.");
    screen->WindowActivation(false);
    screen->WindowActivation(true);
    EXPECT_TRUE(ShowsEach(*screen, kTwoMonitors));
}

TEST(TwoMonitors, AStreamThatStopsIsReported) {
    TestPortal portal;
    auto screen = StartBackend();
    ASSERT_TRUE(ShowsEach(*screen, kTwoMonitors));
    portal.TellSources(QStringLiteral("stop"));
    Bitmap got;
    ASSERT_TRUE(WaitFor([&] {
        return !screen->Capture({0, 0, 10, 10}, got);
    })) << NeverCame("the end of the pictures");
    EXPECT_EQ(screen->Problem(), "The desktop stopped sharing the screen.");
    EXPECT_EQ(screen->CurrentState(), PortalScreen::State::Stopped);
}

// ---- a desktop without cursor metadata ----

TEST(NoPointerInfo, ShowsTheScreenAndSaysThePointerIsUnknown) {
    TestPortal portal;
    auto screen = StartBackend();
    ASSERT_TRUE(Shows(*screen));
    EXPECT_EQ(portal.LastSelectOptions().value("cursor_mode").toUInt(), 2u);  // embedded
    // The move comes as a buffer without picture, and tells nothing.
    const std::uint64_t buffers = screen->BufferCounts().cursorOnly;
    portal.MovePointer(100, 100);
    ASSERT_TRUE(WaitFor([&] { return screen->BufferCounts().cursorOnly > buffers; }))
        << NeverCame("the buffer of the move");
    const Point p = screen->CursorPos();
    EXPECT_EQ(p, (Point{640, 512}));  // the middle of the monitor, as nothing is known
    const PassGeometry g = ComputePassGeometry(p, 507, 308, 6, screen->Displays().front());
    Bitmap source;
    ASSERT_TRUE(screen->Capture(g.sourceRect, source));
    EXPECT_EQ(screen->Problem(), "This desktop does not tell programs where the pointer is.");
    std::string first;
    EXPECT_EQ(Mismatches(source, Expected(g.sourceRect, {kMonitor}), &first), 0) << first;
}

// Mutter draws the pointer into the picture when asked to: with no metadata to
// follow, the view stays on the middle of the monitor, and the pointer shows
// there when it is there.
TEST(EmbeddedPointer, TheViewShowsThePointerItCannotFollow) {
    // An X11 window under the pointer: XWayland gives the pointer its image
    // there (the pattern's own Wayland client shows none).
    const pid_t window = fork();
    if (window == 0) {
        execlp("xmessage", "xmessage", "-geometry", "400x300+440+362", "pointer", nullptr);
        _exit(127);
    }
    struct EndWindow {
        pid_t pid;
        ~EndWindow() {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    } endWindow{window};
    TestPortal portal;
    auto screen = StartBackend();
    ASSERT_TRUE(Shows(*screen));
    EXPECT_EQ(portal.LastSelectOptions().value("cursor_mode").toUInt(), 2u);
    const Point middle{640, 512};
    const Rect around{middle.x - 40, middle.y - 40, middle.x + 40, middle.y + 40};
    // The window there without the pointer: drawn, and mutter sending nothing new.
    Bitmap without;
    portal.MovePointer(100, 100);
    ASSERT_TRUE(WaitFor([&] {
        std::string first;
        return screen->Capture(around, without) &&
               Mismatches(without, Expected(around, {kMonitor}), &first) != 0;
    })) << NeverCame("the window over the middle of the monitor");
    ASSERT_TRUE(AwaitStillPictures(*screen));
    ASSERT_TRUE(screen->Capture(around, without));
    // Then with it: each move redraws the pointer, in a new picture.
    Bitmap got;
    int step = 0;
    EXPECT_TRUE(WaitFor([&] {
        const std::uint64_t frames = screen->BufferCounts().frames;
        portal.MovePointer(middle.x + step++ % 2, middle.y);
        WaitFor([&] { return screen->BufferCounts().frames > frames; }, 2s);
        return screen->Capture(around, got) && !SameBytes(got, without);
    })) << NeverCame("the pointer in the picture");
    EXPECT_EQ(screen->CursorPos(), middle);  // not followed: the middle, as nothing is known
    EXPECT_EQ(screen->Problem(), "This desktop does not tell programs where the pointer is.");
}

// ---- a desktop that shares and then sends nothing ----

TEST(SilentDesktop, AfterFiveSecondsTheViewSaysNoPictureCameUntilOneDoes) {
    TestPortal portal;
    testing::StderrCapture errors;
    auto screen = StartBackend();
    ASSERT_TRUE(Becomes(*screen, PortalScreen::State::Running, "the state Running"));
    Bitmap got;
    EXPECT_FALSE(screen->Capture({0, 0, 10, 10}, got));
    EXPECT_EQ(screen->Problem(), "Waiting for the first picture of the screen.");
    ASSERT_TRUE(WaitFor([&] {
        return !screen->Capture({0, 0, 10, 10}, got) &&
               screen->Problem() == "The desktop has sent no picture yet.";
    })) << NeverCame("the view saying that no picture came");
    EXPECT_FALSE(screen->Capture({0, 0, 10, 10}, got));
    EXPECT_EQ(errors.Text(),
              "tavorix: screen cast: the desktop has sent no picture yet, 5 s after it began "
              "sharing\n");
    portal.TellSources(QStringLiteral("show"));
    ASSERT_TRUE(Shows(*screen));
    EXPECT_EQ(screen->Problem(), "");
}

// ---- no portal on the bus ----

TEST(NoPortal, TheViewSaysSoAndTheProgramGoesOn) {
    testing::StderrCapture errors;
    auto screen = StartBackend();
    ASSERT_TRUE(Becomes(*screen, PortalScreen::State::NoPortal, "the state NoPortal"));
    Bitmap got;
    EXPECT_FALSE(screen->Capture({0, 0, 10, 10}, got));
    EXPECT_EQ(screen->Problem(), "This desktop offers no screen sharing (no screen-cast portal).");
    EXPECT_EQ(
        errors.Text().rfind("tavorix: screen cast: no screen-cast portal on the session bus (", 0),
        0u)
        << errors.Text();
    EXPECT_EQ(screen->PixelColour({1, 1}), 0u);
    EXPECT_FALSE(screen->Displays().empty());
}

}  // namespace
}  // namespace vistrel::wayland

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
