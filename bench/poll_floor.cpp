// The least a magnifier that follows the pointer every 35 ms can cost at rest,
// to measure the real one against (bench/cpu_ab.sh --default --still FLOOR PROGRAM):
// a Qt window with one 35 ms timer whose every tick asks the X server where the
// pointer is, and nothing else. VISTREL_FLOOR=bare drops Qt as well: a plain loop
// that sleeps 35 ms and asks, the floor of polling itself.
#include <QApplication>
#include <QTimer>
#include <QWidget>

// After Qt: Xlib's macros (Bool, Status) would break Qt's headers.
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

void AskPointer(Display* display) {
    Window root = 0, child = 0;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned mask = 0;
    XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rx, &ry, &wx, &wy, &mask);
}

}  // namespace

int main(int argc, char** argv) {
    const char* mode = std::getenv("VISTREL_FLOOR");
    if (mode && std::strcmp(mode, "bare") == 0) {
        Display* display = XOpenDisplay(nullptr);
        if (!display) return std::fputs("poll_floor: no X display\n", stderr), 1;
        const timespec period{0, 35'000'000};
        for (;;) {
            nanosleep(&period, nullptr);
            AskPointer(display);
        }
    }
    QApplication app(argc, argv);
    Display* display = XOpenDisplay(nullptr);
    if (!display) return std::fputs("poll_floor: no X display\n", stderr), 1;
    QWidget window;
    window.resize(544, 450);
    window.show();
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [display] { AskPointer(display); });
    tick.start(35);
    return app.exec();
}
