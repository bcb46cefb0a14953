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

#include "mag/logic/design_scale.h"
#include "mag/logic/form_layout.h"
#include "tests/support/clipboard_image.h"
#include "tests/support/images.h"
#include "tests/support/settings_path.h"
#include "tests/support/soak_meter.h"
#include "tests/support/x_session.h"
#include "tests/wayland/portal_control.h"

using namespace vistrel;
using namespace vistrel::e2e;
using vistrel::wayland::PortalControl;
using Clock = std::chrono::steady_clock;

namespace {

// Whether the copy on the clipboard is the pattern around `pointer`: the
// program read the desktop as it is now, where the pointer is now. Its own
// window must lie outside the area.
bool CopyShowsPatternAround(Point pointer, const Rect& monitor) {
    const Bitmap copy = ClipboardPng();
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
    const XWindow window = x.FindWindow("Vistrel", std::chrono::seconds(15));
    if (!window) {
        std::puts("FAIL the window did not appear on XWayland");
        return 1;
    }
    if (!portal.AwaitSession(10000)) {
        std::puts("FAIL the program did not start a screen cast");
        return 1;
    }
    const int sw = x.ScreenWidth(), sh = x.ScreenHeight();
    const Rect monitor{0, 0, sw, sh};

    std::mt19937 rng(12345);
    auto rnd = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto clickAt = [&](int px, int py) {
        portal.MovePointer(px, py);
        Settle(50);
        portal.Click();
    };
    auto key = [&](const char* keysym, const std::vector<const char*>& modifiers = {}) {
        x.Activate(window);
        Settle(50);
        x.PressKey(keysym, modifiers);
    };
    // The controls as laid out at XWayland's 96 ppi.
    constexpr int kPpi = 96;
    auto panel = [&] {
        const Rect c = x.ClientRect(window);
        return Point{c.left, c.bottom - ScaleToPpi(design::kPanel2.height, kPpi)};
    };

    const auto start = Clock::now();
    auto elapsed = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };
    testing::SoakMeter meter(program.pid());
    int failures = 0;
    double nextSample = 5;
    bool warmedUp = false;

    while (elapsed() < seconds) {
        if (!program.Running()) {
            std::printf("FAIL the program died (status %d); its last words:\n",
                        program.Wait(std::chrono::milliseconds(0)));
            testing::PrintLastWords(errors);
            return 1;
        }
        if (!warmedUp) {
            // Reach the largest sizes early, so the first minute holds the peak needs.
            x.ResizeWindow(window, sw - 20, sh - 60);
            Settle(500);
            key("i");
            Settle(500);
            key("i");
            x.ResizeWindow(window, 544, 429);
            warmedUp = true;
        }
        switch (rnd(0, 11)) {
            case 0:
            case 1:
            case 2:
            case 3:  // the pointer, its edges often: mutter keeps it on the monitor
                portal.MovePointer(std::clamp(rnd(-100, sw + 100), 0, sw - 1),
                                   std::clamp(rnd(-100, sh + 100), 0, sh - 1));
                break;
            case 4: {  // a zoom button
                const Point p = panel();
                const Place b = ScalePlace(kZoomTable[rnd(0, kZoomTable.size() - 1)].place, kPpi);
                clickAt(p.x + b.left + 6, p.y + b.top + b.height / 2);
                break;
            }
            case 5:
                key(rnd(0, 1) ? "i" : "s");
                break;
            case 6: {  // "Show cursor"
                const Point p = panel();
                const Place b = ScalePlace(design::kCursorCheckBox, kPpi);
                clickAt(p.x + b.left + 6, p.y + b.top + b.height / 2);
                break;
            }
            case 7:
                x.ResizeWindow(window, rnd(100, sw), rnd(100, sh));
                break;
            case 8:  // the About dialog, closed with Esc once it is surely up
                key("F1");
                if (const XWindow about =
                        x.FindWindow("About this program", std::chrono::seconds(3))) {
                    x.Activate(about);
                    Settle(100);
                    x.PressKey("Escape");
                    Settle(200);
                }
                break;
            case 9:
                key(rnd(0, 1) ? "c" : "u", {"Control_L"});
                break;
            default:
                Settle(100);
        }
        Settle(rnd(20, 120));

        if (elapsed() >= nextSample) {
            nextSample += 5;
            // Still following the desktop: with the window at its designed size in
            // the lower right, a copy of the area around a pointer in the upper left
            // (no larger than the view, so clear of the window) shows the pattern.
            x.ResizeWindow(window, 544, 429);
            x.MoveWindow(window, 700, 500);
            bool live = false;
            for (int attempt = 0; attempt < 3 && !live; ++attempt) {
                const Point p{rnd(0, 350), rnd(0, 250)};
                portal.MovePointer(p.x, p.y);
                Settle(400);
                key("u", {"Control_L"});
                Settle(200);
                live = CopyShowsPatternAround(p, monitor);
            }
            if (!meter.Sample(elapsed(), live)) ++failures;
            if (!live) ++failures;
        }
    }
    // End through the close box, as a user would: the normal shutdown.
    if (const XWindow about = x.FindWindow("About this program", std::chrono::milliseconds(100)))
        x.Close(about), Settle(300);
    x.Close(window);
    const int status = program.Wait(std::chrono::seconds(10));
    if (status < 0) std::puts("FAIL the close box did not end the program");
    const int xErrors = testing::XErrorsIn(errors);
    if (!meter.Verdict()) ++failures;
    std::printf("samples %d, peak rss %ld kB, exit status %d\n", meter.Samples(), meter.Peak(),
                status);
    if (status != 0) std::puts("FAIL the program did not end normally"), ++failures;
    if (xErrors) std::printf("FAIL %d X errors reported\n", xErrors), ++failures;
    if (const uint open = portal.Sessions().open)
        std::printf("FAIL %u screen-cast sessions left open\n", open), ++failures;
    std::printf("%d passed, %d failed\n", failures ? 0 : 1, failures ? 1 : 0);
    return failures ? 1 : 0;
}
