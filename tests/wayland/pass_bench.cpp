// Cost of one capture pass (capture + zoom + marker) on the screen-cast backend
// beside the X11 backend, in the same run. Run on an X server with the test's
// portal serving a still source of the same size, e.g. (one line)
//   scripts/with-xvfb --size 1920x1080 tests/wayland/with-wayland-stack
//       --pw-source build/wayland_pw_source --portal "--source 0,0,1920x1080"
//       build/wayland_pass_bench --benchmark_repetitions=5
#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <cstdio>
#include <memory>
#include <string>

#include "logic/pass_geometry.h"
#include "mag/view_renderer.h"
#include "platform/screen/portal/portal_screen.h"
#include "platform/screen/x11/x11_screen.h"
#include "tests/wayland/event_wait.h"

namespace {

using namespace vistrel;

std::unique_ptr<ScreenServices> x11;
std::unique_ptr<PortalScreen> portal;

void Pass(benchmark::State& state, ScreenServices* screen, int w, int h, int code, bool interpolate,
          bool captureOnly) {
    if (!screen) {
        state.SkipWithError("backend not available");
        return;
    }
    const Rect display = screen->Displays().front();
    const Point pointer{(display.left + display.right) / 2, (display.top + display.bottom) / 2};
    const PassGeometry g = ComputePassGeometry(pointer, w, h, code, display);
    Bitmap source, view(w, h);
    for (auto _ : state) {
        // As the main window does each pass: the pointer, then the picture.
        benchmark::DoNotOptimize(screen->CursorPos());
        if (captureOnly)
            screen->Capture(g.sourceRect, source);
        else if (CaptureSource(*screen, g, source) == RenderResult::Drawn)
            ZoomInto(source, view, interpolate, true, g.markerPos);
        benchmark::DoNotOptimize(view.ScanLine(0));
    }
}

void Register(const char* backend, ScreenServices* screen) {
    const std::string b = backend;
    benchmark::RegisterBenchmark((b + "/default_x3_capture_only").c_str(), Pass, screen, 507, 308,
                                 6, false, true)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((b + "/default_x3_plain").c_str(), Pass, screen, 507, 308, 6,
                                 false, false)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((b + "/default_x3_interpolated").c_str(), Pass, screen, 507, 308,
                                 6, true, false)
        ->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");  // the marker is drawn into an image only
    QGuiApplication app(argc, argv);
    std::string whyNot;
    x11 = CreateX11ScreenServices(&whyNot);
    PortalOptions options;
    options.followActivation = false;
    portal = CreatePortalScreenServices(options);
    Bitmap probe;
    if (!wayland::WaitFor([&] { return portal->Capture({0, 0, 1, 1}, probe); })) {
        std::fprintf(stderr, "no screen cast (%s): %s\n",
                     wayland::NeverCame("a picture of the desktop").c_str(),
                     portal->Problem().c_str());
        portal.reset();
    }
    Register("x11", x11.get());
    Register("portal", portal.get());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    portal.reset();
    x11.reset();
    return 0;
}
