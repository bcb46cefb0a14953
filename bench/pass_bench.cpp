// Cost of one capture pass (capture + zoom + marker) on the real X11 backend.
// Run under an X server, e.g. tests/e2e/with-xvfb --size 1920x1080 build/pass_bench
// The capture alone is measured too, as the baseline of each size.
#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <cstdlib>
#include <memory>
#include <string>

#include "mag/capture_pass.h"
#include "mag/logic/pass_geometry.h"
#include "platform/screen_services.h"

namespace {

using namespace vistrel;

std::unique_ptr<ScreenServices> screen;

void Pass(benchmark::State& state, int w, int h, int code, bool interpolate, bool captureOnly) {
    if (!screen) {
        state.SkipWithError("no X display");
        return;
    }
    const std::vector<Rect> displays = screen->Displays();
    const Rect display = displays.front();
    const Point pointer{(display.left + display.right) / 2, (display.top + display.bottom) / 2};
    const PassGeometry g = ComputePassGeometry(pointer, w, h, code, display);
    MagnifierState magnifier;
    magnifier.MagCode = code;
    magnifier.InterpolateOn = interpolate;
    magnifier.CursorOn = true;
    CapturePass pass(*screen);  // the window's own pass, change detection included
    Bitmap source;
    for (auto _ : state) {
        if (captureOnly) {
            screen->Capture(g.SourceRect, source);
            benchmark::DoNotOptimize(source.ScanLine(0));
        } else {
            benchmark::DoNotOptimize(pass.Run(pointer, w, h, magnifier));
        }
    }
}

BENCHMARK_CAPTURE(Pass, default_x3_capture_only, 507, 308, 6, false, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Pass, default_x3_plain, 507, 308, 6, false, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Pass, default_x3_interpolated, 507, 308, 6, true, false)
    ->Unit(benchmark::kMillisecond);
// The default window on a 200 % desktop: its 507 x 308 view is 1014 x 616 device
// pixels, and the pass works in device pixels.
BENCHMARK_CAPTURE(Pass, scale2_x3_capture_only, 1014, 616, 6, false, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Pass, scale2_x3_plain, 1014, 616, 6, false, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Pass, scale2_x3_interpolated, 1014, 616, 6, true, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Pass, large_x2_capture_only, 1900, 1000, 4, false, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Pass, large_x2_plain, 1900, 1000, 4, false, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Pass, large_x2_interpolated, 1900, 1000, 4, true, false)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");  // the marker is drawn into an image only
    QGuiApplication app(argc, argv);
    std::string whyNot;
    screen = CreateX11ScreenServices(&whyNot);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    screen.reset();
    return 0;
}
