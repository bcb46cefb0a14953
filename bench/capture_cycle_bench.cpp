// When passes run: the real main window over the real X11 backend, its capture
// cycle following the server's reports, beside the same window with the reports
// hidden from it, so that it reads the screen every 35 ms as it did before. The
// two run in alternation, each a few times, and for each the benchmark prints:
//   passes a second while the pointer moves (XTest motions, 50 a second),
//   how long after a motion the next pass begins (median, 90th percentile, most),
//   how long after a drawing under the still pointer the next capture begins,
//   how long after a warp (XWarpPointer) a pass reads the pointer there,
//   passes a second at rest.
// Run on an X server of its own, e.g.
//   scripts/with-xvfb --size 1920x1080 build-test/capture_cycle_bench [ROUNDS]
#include <QApplication>
#include <QElapsedTimer>

#include "mag/magnifier_window.h"
#include "platform/clipboard.h"
#include "platform/screen/x11/x11_screen.h"
#include "platform/window_stacking.h"
#include "settings/settings_store.h"
#include "tests/support/settings_path.h"

// After Qt: Xlib's macros (Bool, Status) would break Qt's headers.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace vistrel;
using Clock = QElapsedTimer;

// The X11 backend with its calls recorded: each pass reads the displays once,
// right after the pointer. With `polled`, it says it cannot report changes.
class Recorder final : public ScreenServices {
  public:
    Recorder(std::unique_ptr<ScreenServices> real, bool polled, const Clock& clock)
        : real_(std::move(real)), polled_(polled), clock_(clock) {}

    struct Pass {
        double ms;
        Point pointer;
    };
    std::vector<Pass> passes;
    std::vector<double> captures;  // ms

    Point CursorPos() override { return pointer_ = real_->CursorPos(); }
    std::vector<Rect> Displays() override {
        passes.push_back({Now(), pointer_});
        return real_->Displays();
    }
    std::uint32_t PixelColour(Point p) override { return real_->PixelColour(p); }
    bool Capture(const Rect& area, Bitmap& image) override {
        captures.push_back(Now());
        return real_->Capture(area, image);
    }
    std::string Problem() const override { return real_->Problem(); }
    bool Unchanged(const Rect& area) override { return real_->Unchanged(area); }
    const char* Name() const override { return real_->Name(); }
    bool SetChangeReceiver(std::function<void()> changed) override {
        return !polled_ && real_->SetChangeReceiver(std::move(changed));
    }
    void ForgetChanges() override { real_->ForgetChanges(); }
    bool WaitForChange() override { return real_->WaitForChange(); }

  private:
    double Now() const { return clock_.nsecsElapsed() / 1e6; }
    std::unique_ptr<ScreenServices> real_;
    bool polled_;
    const Clock& clock_;
    Point pointer_{};
};

void Run(int ms) {
    Clock c;
    c.start();
    while (c.elapsed() < ms) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * (v.size() - 1) + 0.5))];
}

// From each event (ms) to the first recorded time at or after it.
std::vector<double> Delays(const std::vector<double>& events, const std::vector<double>& after) {
    std::vector<double> d;
    for (double e : events) {
        const auto it = std::lower_bound(after.begin(), after.end(), e);
        if (it != after.end()) d.push_back(*it - e);
    }
    return d;
}

struct Figures {
    double movingRate = 0, restRate = 0;
    std::vector<double> motion, drawing, warp;
};

// One run of every measure with a fresh window over a fresh backend.
Figures Measure(Display* x, bool polled, SettingsStore& store, ClipboardService& clipboard,
                WindowStacking& stacking) {
    Clock clock;
    clock.start();
    const auto now = [&] { return clock.nsecsElapsed() / 1e6; };
    std::string whyNot;
    Recorder screen(CreateX11ScreenServices(&whyNot), polled, clock);
    MagnifierWindow window({screen, store, clipboard, stacking});
    window.show();
    const Point centre{400, 400};
    XTestFakeMotionEvent(x, -1, centre.x, centre.y, 0);
    XSync(x, False);
    Run(500);
    Figures f;

    // Moving: 50 motions a second for 3 s in a circle of 100 pixels.
    std::vector<double> motions;
    std::size_t first = screen.passes.size();
    const double start = now();
    for (int i = 0; i < 150; ++i) {
        XTestFakeMotionEvent(x, -1, centre.x + (i % 200) - 100, centre.y + ((i * 7) % 200) - 100,
                             0);
        XSync(x, False);
        motions.push_back(now());
        Run(20);
    }
    std::vector<double> passTimes;
    for (std::size_t i = first; i < screen.passes.size(); ++i)
        passTimes.push_back(screen.passes[i].ms);
    f.movingRate = 1000.0 * static_cast<double>(screen.passes.size() - first) / (now() - start);
    f.motion = Delays(motions, passTimes);
    XTestFakeMotionEvent(x, -1, centre.x, centre.y, 0);
    XSync(x, False);
    Run(300);

    // At rest.
    first = screen.passes.size();
    Run(3000);
    f.restRate = static_cast<double>(screen.passes.size() - first) / 3.0;

    // Drawings under the still pointer: a small window mapped and unmapped over
    // the area read, at uneven moments.
    const Window root = DefaultRootWindow(x);
    XSetWindowAttributes a{};
    a.override_redirect = True;
    a.background_pixel = 0xffffff;
    const Window patch =
        XCreateWindow(x, root, centre.x + 20, centre.y + 10, 30, 20, 0, CopyFromParent, InputOutput,
                      CopyFromParent, CWOverrideRedirect | CWBackPixel, &a);
    std::vector<double> drawings;
    for (int i = 0; i < 16; ++i) {
        Run(250 + 37 * (i % 5));
        if (i % 2 == 0)
            XMapWindow(x, patch);
        else
            XUnmapWindow(x, patch);
        XSync(x, False);
        drawings.push_back(now());
    }
    Run(300);
    f.drawing = Delays(drawings, screen.captures);
    XDestroyWindow(x, patch);
    XSync(x, False);
    Run(300);

    // Warps: the pointer jumps with no motion events; the delay until a pass
    // reads it where it went.
    for (int i = 0; i < 12; ++i) {
        Run(300 + 53 * (i % 7));
        const Point to{centre.x + (i % 2 ? 60 : -60), centre.y + 3 * i};
        XWarpPointer(x, None, root, 0, 0, 0, 0, to.x, to.y);
        XSync(x, False);
        const double at = now();
        first = screen.passes.size();
        Clock wait;
        wait.start();
        while (wait.elapsed() < 2000) {
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
            const auto& p = screen.passes;
            const auto it = std::find_if(p.begin() + static_cast<std::ptrdiff_t>(first), p.end(),
                                         [&](const Recorder::Pass& s) { return s.pointer == to; });
            if (it != p.end()) {
                f.warp.push_back(it->ms - at);
                break;
            }
        }
    }
    return f;  // the window saves into the benchmark's own settings folder
}

void Print(const char* what, const std::vector<double>& all) {
    std::printf("| %s | %.1f | %.1f | %.1f | %zu |\n", what, Percentile(all, 0.5),
                Percentile(all, 0.9), Percentile(all, 1.0), all.size());
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    // Settings of its own: the window away from the area read, at its default size.
    const std::filesystem::path config = std::filesystem::temp_directory_path() /
                                         ("capture_cycle_bench-" + std::to_string(getpid()));
    vistrel::testing::WriteSettingsIn(config, "[General]\nLeft=1200\nTop=500\n");
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    QApplication app(argc, argv);
    Display* x = XOpenDisplay(nullptr);
    if (!x) return std::fputs("capture_cycle_bench: no X display\n", stderr), 1;
    auto store = CreateSettingsStore();
    auto clipboard = CreateClipboardService();
    auto stacking = CreateWindowStacking();

    std::map<bool, std::vector<Figures>> runs;
    for (int r = 0; r < rounds; ++r)
        for (bool polled : r % 2 == 0 ? std::vector<bool>{true, false} : std::vector{false, true}) {
            runs[polled].push_back(Measure(x, polled, *store, *clipboard, *stacking));
            std::fprintf(stderr, "round %d %s done\n", r + 1, polled ? "polled" : "reports");
        }
    for (bool polled : {true, false}) {
        std::vector<double> moving, rest, motion, drawing, warp;
        for (const Figures& f : runs[polled]) {
            moving.push_back(f.movingRate);
            rest.push_back(f.restRate);
            motion.insert(motion.end(), f.motion.begin(), f.motion.end());
            drawing.insert(drawing.end(), f.drawing.begin(), f.drawing.end());
            warp.insert(warp.end(), f.warp.begin(), f.warp.end());
        }
        std::printf("\n%s, %d runs\n", polled ? "A: polled every 35 ms (before)" : "B: reports",
                    rounds);
        std::printf("passes a second: moving %.1f, at rest %.1f (medians of the runs)\n",
                    Percentile(moving, 0.5), Percentile(rest, 0.5));
        std::printf("| ms until the pass that follows | median | 90 %% | most | events |\n");
        std::printf("|---|---|---|---|---|\n");
        Print("a motion", motion);
        Print("a drawing (its capture)", drawing);
        Print("a warp (reading it there)", warp);
    }
    XCloseDisplay(x);
    std::filesystem::remove_all(config);
    return 0;
}
