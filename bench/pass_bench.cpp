// Cost of one capture pass (capture + zoom + marker) on the real X11 backend,
// with the pointer moving: it steps one pixel to and fro over a picture the
// benchmark puts on the screen, so every pass reads and zooms new pixels. Run
// under an X server, e.g. scripts/with-xvfb --size 1920x1080 build/pass_bench
// or --size 3840x2160 for a 4K screen. The capture alone is measured too, as
// the baseline of each size. The benchmark's CPU column counts the calling
// thread only; process_cpu_ms is a pass's CPU time over all threads (the
// rescale of a large view runs on workers too).
#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "logic/pass_geometry.h"
#include "mag/capture_pass.h"
#include "platform/screen/x11/x11_screen.h"

namespace {

using namespace vistrel;

std::unique_ptr<ScreenServices> screen;

// Diagonal colour ramps on the root window, so that no two neighbouring areas
// read the same (a pass over pixels already zoomed skips the zoom).
void PaintTheScreen() {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return;
    const int s = DefaultScreen(d);
    const int w = DisplayWidth(d, s), h = DisplayHeight(d, s);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixels[static_cast<std::size_t>(y) * w + x] = std::uint32_t((x * 3 + y) & 0xff) << 16 |
                                                          ((x + y * 5) & 0xff) << 8 |
                                                          ((x ^ y) & 0xff);
    const Window root = RootWindow(d, s);
    XImage* image = XCreateImage(d, DefaultVisual(d, s), DefaultDepth(d, s), ZPixmap, 0,
                                 reinterpret_cast<char*>(pixels.data()), w, h, 32, 0);
    GC gc = XCreateGC(d, root, 0, nullptr);
    XPutImage(d, root, gc, image, 0, 0, 0, 0, w, h);
    image->data = nullptr;
    XDestroyImage(image);
    XFreeGC(d, gc);
    XCloseDisplay(d);
}

double ProcessCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

void Pass(benchmark::State& state, int w, int h, int code, bool interpolate, bool captureOnly) {
    if (!screen) {
        state.SkipWithError("no X display");
        return;
    }
    const std::vector<Rect> displays = screen->Displays();
    const Rect display = displays.front();
    const Point pointer{(display.left + display.right) / 2, (display.top + display.bottom) / 2};
    const Point moved{pointer.x + 1, pointer.y};
    const PassGeometry g = ComputePassGeometry(pointer, w, h, code, display);
    MagnifierState magnifier;
    magnifier.zoomCode = code;
    magnifier.interpolate = interpolate;
    magnifier.showCursor = true;
    CapturePass pass(*screen);  // the window's own pass, change detection included
    Bitmap source;
    bool there = false;
    const double processBefore = ProcessCpuMs();
    for (auto _ : state) {
        if (captureOnly) {
            screen->Capture(g.sourceRect, source);
            benchmark::DoNotOptimize(source.ScanLine(0));
        } else {
            there = !there;
            benchmark::DoNotOptimize(pass.Run(there ? moved : pointer, w, h, magnifier));
        }
    }
    state.counters["process_cpu_ms"] =
        benchmark::Counter(ProcessCpuMs() - processBefore, benchmark::Counter::kAvgIterations);
}

// The grid: window sizes by zooms, plain and interpolated, with the capture
// alone as each size's baseline. A size larger than the screen is left out, so
// that one binary serves a 1080p and a 4K screen (scripts/with-xvfb --size).
struct ViewSize {
    int width, height;
};
constexpr ViewSize kSizes[] = {{507, 308}, {1014, 616}, {1200, 700}, {1900, 1000}, {3800, 2100}};
constexpr int kZoomCodes[] = {4, 6, 12};  // x2, x3, x6

void RegisterGrid(const Rect& display) {
    const std::string screenName =
        std::to_string(display.Width()) + "x" + std::to_string(display.Height());
    for (const ViewSize v : kSizes) {
        if (v.width > display.Width() || v.height > display.Height()) continue;
        const std::string size =
            "Pass/" + screenName + "/" + std::to_string(v.width) + "x" + std::to_string(v.height);
        benchmark::RegisterBenchmark((size + "/capture_only").c_str(), Pass, v.width, v.height, 4,
                                     false, true)
            ->Unit(benchmark::kMillisecond);
        for (const int code : kZoomCodes)
            for (const bool interpolate : {false, true}) {
                const std::string name = size + "/x" + std::to_string(code / 2) +
                                         (interpolate ? "/interpolated" : "/plain");
                benchmark::RegisterBenchmark(name.c_str(), Pass, v.width, v.height, code,
                                             interpolate, false)
                    ->Unit(benchmark::kMillisecond);
            }
    }
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");  // the marker is drawn into an image only
    QGuiApplication app(argc, argv);
    std::string whyNot;
    screen = CreateX11ScreenServices(&whyNot);
    if (screen) {
        PaintTheScreen();
        RegisterGrid(screen->Displays().front());
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    screen.reset();
    return 0;
}
