// The soaks' driver: random use of the real program for a while, whichever
// desktop it runs on (X11, or a Wayland desktop through XWayland), with its
// memory and CPU sampled and its following of the screen checked every 5 s, and
// then the end through the close box. What differs between desktops (how the
// pointer moves and clicks, how keys reach the window, how to see that the
// program still follows the screen) comes in a SoakDesktop.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "logic/design_scale.h"
#include "logic/window_layout.h"
#include "tests/support/soak_meter.h"
#include "tests/support/wait.h"
#include "tests/support/x_session.h"

namespace vistrel::testing {

// The soak's own pacing: a user's pause between two actions. Not a wait for
// anything; what an action does is not waited for here, only sampled.
inline void SoakPace(std::chrono::milliseconds pause) {
    std::this_thread::sleep_for(pause);
}

struct SoakDesktop {
    // Moves the pointer towards (x, y), which may lie past the screen's edges.
    std::function<void(int x, int y)> movePointer;
    // A left click at (x, y).
    std::function<void(int x, int y)> click;
    // A key, with modifiers, to the program's window.
    std::function<void(const char* keysym, std::vector<const char*> modifiers)> key;
    // With the window at its designed size at (700, 500): whether the program
    // still shows the screen as it is, around a pointer put somewhere clear of the
    // window (up to three tries with other places).
    std::function<bool(std::mt19937& rng)> following;
};

// Drives the program for `seconds`; the number of failures found on the way.
// Ends early, with one failure, when the program dies.
inline int DriveSoak(e2e::XSession& x, e2e::XWindow window, e2e::Program& program,
                     const std::string& errors, int seconds, SoakDesktop& desktop,
                     SoakMeter& meter) {
    using Clock = std::chrono::steady_clock;
    std::mt19937 rng(12345);
    auto rnd = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const int sw = x.ScreenWidth(), sh = x.ScreenHeight();
    // The controls as laid out at the test servers' 96 ppi.
    constexpr int kPpi = 96;
    auto clickControl = [&](const Place& designed) {
        const Rect c = x.ClientRect(window);
        const Place b = ScalePlace(designed, kPpi);
        const int panelTop = c.bottom - ScaleToPpi(design::kControlPanel.height, kPpi);
        desktop.click(c.left + b.left + 6, panelTop + b.top + b.height / 2);
    };

    const auto start = Clock::now();
    auto elapsed = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };
    int failures = 0;
    double nextSample = 5;
    // Reach the largest sizes early, so the first minute holds the peak needs.
    x.ResizeWindow(window, sw - 20, sh - 60);
    SoakPace(std::chrono::milliseconds(500));
    desktop.key("i", {});
    SoakPace(std::chrono::milliseconds(500));
    desktop.key("i", {});
    x.ResizeWindow(window, 544, 429);

    while (elapsed() < seconds) {
        if (!program.Running()) {
            std::printf("FAIL the program died (status %d); its last words:\n",
                        program.Wait(std::chrono::milliseconds(0)));
            PrintLastWords(errors);
            return failures + 1;
        }
        switch (rnd(0, 11)) {
            case 0:
            case 1:
            case 2:
            case 3:  // the pointer, also past the screen's edges
                desktop.movePointer(rnd(-100, sw + 100), rnd(-100, sh + 100));
                break;
            case 4:  // a zoom button
                clickControl(kZoomTable[rnd(0, kZoomTable.size() - 1)].place);
                break;
            case 5:
                desktop.key(rnd(0, 1) ? "i" : "s", {});
                break;
            case 6:  // "Show cursor"
                clickControl(design::kShowCursorBox);
                break;
            case 7:
                x.ResizeWindow(window, rnd(100, sw), rnd(100, sh));
                break;
            case 8:  // the About dialog, closed with Esc once it is up and has the focus
                desktop.key("F1", {});
                if (const e2e::XWindow about = x.FindWindow("About this program")) {
                    x.Activate(about);
                    if (!WaitFor([&] { return x.HasFocus(about); }))
                        std::puts(NeverCame("the focus on the About dialog").c_str());
                    x.PressKey("Escape");
                    if (!WaitFor([&] { return x.FindWindows("About this program").empty(); })) {
                        std::puts(("FAIL " + NeverCame("the About dialog closing on Esc")).c_str());
                        ++failures;
                    }
                } else {
                    std::puts(NeverCame("the About dialog on F1").c_str());
                }
                break;
            case 9:
                desktop.key(rnd(0, 1) ? "c" : "u", {"Control_L"});
                break;
            default:
                SoakPace(std::chrono::milliseconds(100));
        }
        SoakPace(std::chrono::milliseconds(rnd(20, 120)));

        if (elapsed() >= nextSample) {
            nextSample += 5;
            x.ResizeWindow(window, 544, 429);
            x.MoveWindow(window, 700, 500);
            const bool live = desktop.following(rng);
            if (!meter.Sample(elapsed(), live)) ++failures;
            if (!live) ++failures;
        }
    }
    return failures;
}

// Ends the program through the close box, as a user would (the normal
// shutdown), and judges the end: the program's status, X errors, and memory
// over the run. The failures found; `status` is the program's exit status, or
// negative when it did not end.
inline int EndSoak(e2e::XSession& x, e2e::XWindow window, e2e::Program& program,
                   const std::string& errors, SoakMeter& meter, int* status) {
    for (const e2e::XWindow about : x.FindWindows("About this program")) x.Close(about);
    if (!WaitFor([&] { return x.FindWindows("About this program").empty(); }))
        std::puts(NeverCame("the About dialog closing").c_str());
    x.Close(window);
    *status = program.Wait();
    int failures = 0;
    if (*status < 0) std::puts("FAIL the close box did not end the program");
    const int xErrors = XErrorsIn(errors);
    if (!meter.Verdict()) ++failures;
    std::printf("samples %d, peak rss %ld kB, exit status %d\n", meter.Samples(), meter.Peak(),
                *status);
    if (*status != 0) std::puts("FAIL the program did not end normally"), ++failures;
    if (xErrors) std::printf("FAIL %d X errors reported\n", xErrors), ++failures;
    return failures;
}

}  // namespace vistrel::testing
