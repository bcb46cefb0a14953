// wayland_soak [SECONDS]
// The long run on a Wayland desktop: under with-wayland-stack (mutter with
// XWayland and the test's portal), the real program takes its screen from the
// portal while its window runs through XWayland. For SECONDS (default 120) the
// pointer moves at random over mutter's monitor, the zoom buttons and "Show
// cursor" are clicked (both through mutter's remote-desktop seat), the toggles
// are pressed, the window resized, the About dialog opened and both copies
// made. Every few seconds it samples the program's memory and CPU and checks
// that the program still follows the desktop: Ctrl+U must copy the pattern
// around where the pointer was just moved. It fails when memory grows by more
// than 2 MB after the first minute, when the program dies or stops following,
// reports X errors, or leaves its screen cast open after it ends.
#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "tests/support/clipboard_image.h"
#include "tests/support/images.h"
#include "tests/support/settings_path.h"
#include "tests/support/soak_driver.h"
#include "tests/support/x_session.h"
#include "tests/wayland/fresh_copy.h"
#include "tests/wayland/portal_control.h"

using namespace vistrel;
using namespace vistrel::e2e;
using vistrel::testing::SoakDesktop;
using vistrel::wayland::FreshCopy;
using vistrel::wayland::NeverCame;
using vistrel::wayland::PortalControl;
using vistrel::wayland::WaitFor;

namespace {

// Whether `copy` is the pattern around `pointer`: the program read the desktop
// as it is now, where the pointer is now. Its own window must lie outside the
// area.
bool CopyShowsPatternAround(const Bitmap& copy, Point pointer, const Rect& monitor) {
    if (copy.Width() == 0 || copy.Height() == 0) return false;
    const int left =
        std::clamp(pointer.x - copy.Width() / 2, monitor.left, monitor.right - copy.Width());
    const int top =
        std::clamp(pointer.y - copy.Height() / 2, monitor.top, monitor.bottom - copy.Height());
    const Rect source{left, top, left + copy.Width(), top + copy.Height()};
    std::string first;
    return Mismatches(copy, PatternArea(source), &first) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 2) {
        std::fprintf(stderr, "usage: wayland_soak [SECONDS]\n");
        return 2;
    }
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 120;
    const char* stack = std::getenv("VISTREL_STACK_DIR");
    if (!stack) {
        std::fprintf(stderr, "wayland_soak runs under tests/wayland/with-wayland-stack\n");
        return 2;
    }
    QCoreApplication app(argc, argv);  // for the portal's D-Bus calls

    const std::filesystem::path config = std::filesystem::path(stack) / "soak-config";
    const std::filesystem::path settings = testing::SettingsFileIn(config.string());
    std::filesystem::create_directories(settings.parent_path());
    std::ofstream(settings) << "[General]\nLeft=700\nTop=500\n";
    const std::string errors = (config / "stderr").string();

    XSession x;  // XWayland: the program's windows, keys and clipboard
    PortalControl portal;
    Program program(VISTREL_PROGRAM_PATH,
                    {"XDG_CONFIG_HOME=" + config.string(), "VISTREL_SCREEN=portal"}, errors);
    const XWindow window = x.FindWindow("Vistrel", wayland::kPatience);
    if (!window) {
        std::printf("FAIL %s\n", NeverCame("the window on XWayland").c_str());
        return 1;
    }
    if (!portal.AwaitSession()) {
        std::printf("FAIL %s\n", NeverCame("the program's screen cast").c_str());
        return 1;
    }
    const int sw = x.ScreenWidth(), sh = x.ScreenHeight();
    const Rect monitor{0, 0, sw, sh};

    SoakDesktop desktop;
    // mutter keeps the pointer on its monitor.
    desktop.movePointer = [&](int px, int py) {
        portal.MovePointer(std::clamp(px, 0, sw - 1), std::clamp(py, 0, sh - 1));
    };
    // Both through the portal's calls, which return once mutter has them.
    desktop.click = [&](int px, int py) {
        portal.MovePointer(px, py);
        portal.Click();
    };
    // The key goes to the window once mutter has made it the active one (or
    // the About dialog, which mutter activates in its place while it is open).
    desktop.key = [&](const char* keysym, std::vector<const char*> modifiers) {
        x.Activate(window);
        if (!WaitFor([&] {
                const std::string active = CommandOutput("xdotool getactivewindow 2>/dev/null");
                if (active.empty()) return false;
                const XWindow w = std::stoul(active);
                const std::vector<XWindow> about = x.FindWindows("About this program");
                return w == window || std::find(about.begin(), about.end(), w) != about.end();
            }))
            std::printf("note: %s\n", NeverCame("the window active for a key").c_str());
        x.PressKey(keysym, modifiers);
    };
    // Still following the desktop: with the window in the lower right, a copy of
    // the area around a pointer in the upper left (no larger than the view, so
    // clear of the window) shows the pattern.
    // The pointer reaches the program through mutter and the stream: copy
    // again until a copy shows it there.
    desktop.following = [&](std::mt19937& rng) {
        const Point p{std::uniform_int_distribution<int>(0, 350)(rng),
                      std::uniform_int_distribution<int>(0, 250)(rng)};
        portal.MovePointer(p.x, p.y);
        std::string problem;
        if (WaitFor([&] {
                const Bitmap copy = FreshCopy([&] { desktop.key("u", {"Control_L"}); }, &problem);
                return CopyShowsPatternAround(copy, p, monitor);
            }))
            return true;
        std::printf("note: %s %s\n", NeverCame("a copy of the pattern around the pointer").c_str(),
                    problem.c_str());
        return false;
    };

    testing::SoakMeter meter(program.pid());
    int failures = testing::DriveSoak(x, window, program, errors, seconds, desktop, meter);
    if (program.Running()) {
        int status = -1;
        failures += testing::EndSoak(x, window, program, errors, meter, &status);
    }
    if (const uint open = portal.Sessions().open)
        std::printf("FAIL %u screen-cast sessions left open\n", open), ++failures;
    std::printf("%d passed, %d failed\n", failures ? 0 : 1, failures ? 1 : 0);
    return failures ? 1 : 0;
}
