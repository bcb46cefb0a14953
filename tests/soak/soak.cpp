// soak [SECONDS]
// Runs the real program under the current X server (with a window manager) for
// SECONDS (default 180) with random pointer moves across the screen and off its
// edges, zoom changes, the toggles, resizes from the minimum up to the screen,
// the About dialog, and both copies. Every few seconds it samples the program's
// resident memory and CPU and checks that the passes still run. It fails when
// memory grows by more than 2 MB after the first minute, when the program dies
// or stops updating, or when it reports X errors.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "mag/logic/design_scale.h"
#include "mag/logic/form_layout.h"
#include "tests/support/program_session.h"
#include "tests/support/soak_meter.h"

using namespace vistrel;
using namespace vistrel::e2e;
using Clock = std::chrono::steady_clock;

namespace {

// The program under the soak: the end-to-end tests' session, driven by hand.
class Soak : public ProgramSession {
  public:
    XSession& x() { return *x_; }
    Program& program() { return *program_; }
    XWindow window() const { return window_; }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc > 2) {
        std::fprintf(stderr, "usage: soak [SECONDS]\n");
        return 2;
    }
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 180;
    Soak session;
    session.Begin("soak");
    session.StoreSettings("Left=700\nTop=500\n");
    const std::string errors = (session.Config() / "stderr").string();
    const bool started = session.Start({}, errors);
    XSession& x = session.x();
    Program& program = session.program();
    const XWindow window = session.window();
    const int sw = x.ScreenWidth(), sh = x.ScreenHeight();
    if (!started) {
        std::puts("FAIL the window did not appear");
        return 1;
    }
    std::mt19937 rng(12345);
    auto rnd = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto clickAt = [&](int px, int py) {
        x.MovePointer(px, py);
        x.Click();
    };
    // The controls as laid out on the unscaled 96 ppi screen of Xvfb.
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
            x.Activate(window);
            x.ResizeWindow(window, sw - 20, sh - 60);
            Settle(500);
            x.PressKey("i");
            Settle(500);
            x.PressKey("i");
            x.ResizeWindow(window, 544, 429);
            warmedUp = true;
        }
        switch (rnd(0, 11)) {
            case 0:
            case 1:
            case 2:
            case 3:  // the pointer, also off the screen's edges
                x.MovePointer(rnd(-100, sw + 100), rnd(-100, sh + 100));
                break;
            case 4: {  // a zoom button
                const Point p = panel();
                const Place b = ScalePlace(kZoomTable[rnd(0, kZoomTable.size() - 1)].place, kPpi);
                clickAt(p.x + b.left + 6, p.y + b.top + b.height / 2);
                break;
            }
            case 5:
                x.Activate(window);
                x.PressKey(rnd(0, 1) ? "i" : "s");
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
                x.Activate(window);
                x.PressKey("F1");
                if (const XWindow about =
                        x.FindWindow("About this program", std::chrono::seconds(3))) {
                    x.Activate(about);
                    Settle(100);
                    x.PressKey("Escape");
                    Settle(200);
                }
                break;
            case 9:
                x.Activate(window);
                x.PressKey(rnd(0, 1) ? "c" : "u", {"Control_L"});
                break;
            default:
                Settle(100);
        }
        Settle(rnd(20, 120));

        if (elapsed() >= nextSample) {
            nextSample += 5;
            // Still updating: at the designed size, away from the pointer, the swatch
            // shows the pixel under the pointer.
            x.ResizeWindow(window, 544, 429);
            x.MoveWindow(window, 700, 500);
            bool live = false;
            for (int attempt = 0; attempt < 3 && !live; ++attempt) {
                const Point p{rnd(0, 600), rnd(0, 400)};
                x.MovePointer(p.x, p.y);
                Settle(400);
                live = session.SwatchRgb() == testing::PatternRgb(p.x, p.y);
            }
            if (!meter.Sample(elapsed(), live)) ++failures;
            if (!live) ++failures;
        }
    }
    // End through the close box, as a user would: the normal shutdown.
    if (const XWindow about = x.FindWindow("About this program", std::chrono::milliseconds(100)))
        x.Close(about), Settle(300);
    x.Close(window);
    int status = program.Wait(std::chrono::seconds(10));
    if (status < 0) {
        std::puts("FAIL the close box did not end the program; the screen is in soak-end.png");
        if (std::system("import -window root soak-end.png 2>/dev/null") != 0)
            std::puts("(the screenshot could not be taken)");
    }
    const int xErrors = testing::XErrorsIn(errors);
    if (!meter.Verdict()) ++failures;
    std::printf("samples %d, peak rss %ld kB, exit status %d\n", meter.Samples(), meter.Peak(),
                status);
    if (status != 0) std::puts("FAIL the program did not end normally"), ++failures;
    if (xErrors) std::printf("FAIL %d X errors reported\n", xErrors), ++failures;
    session.End();
    std::printf("%d passed, %d failed\n", failures ? 0 : 1, failures ? 1 : 0);
    return failures ? 1 : 0;
}
