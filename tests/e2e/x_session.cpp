/*
 * Drives the X server for end-to-end tests: each XSession holds one display connection that sends
 * fake input through XTest, reads pixels back from the root window, finds windows by title and
 * paints a position-coding pattern as the root background. Calls that change the server end with
 * Sync, so the server has handled the change before the test looks. Program forks and execs the
 * program under test and reaps it without blocking; status_ stays -1 until waitpid reports the
 * end.
 */
#include "x_session.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace vistrel::e2e {

// Worked example for (300, 513): red 300 & 0xff = 44, green 513 & 0xff = 1, blue 1 | 2 << 4 =
// 0x21. Colours repeat only every 4096 pixels along either axis.
std::uint32_t PatternRgb(int x, int y) {
    const std::uint32_t r = x & 0xff, g = y & 0xff, b = ((x >> 8) & 0xf) | ((y >> 8) & 0xf) << 4;
    return r << 16 | g << 8 | b;
}

void Settle(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

XSession::XSession() : display_(XOpenDisplay(nullptr)) {
    if (!display_) throw std::runtime_error("cannot open the X display (DISPLAY unset?)");
}

XSession::~XSession() { XCloseDisplay(display_); }

int XSession::ScreenWidth() const { return DisplayWidth(display_, DefaultScreen(display_)); }
int XSession::ScreenHeight() const { return DisplayHeight(display_, DefaultScreen(display_)); }

void XSession::Sync() { XSync(display_, False); }

void XSession::PaintPattern() {
    const int w = ScreenWidth(), h = ScreenHeight();
    const Window root = DefaultRootWindow(display_);
    const int depth = DefaultDepth(display_, DefaultScreen(display_));
    Pixmap pixmap = XCreatePixmap(display_, root, w, h, depth);
    // One 32-bit word per pixel, row after row, matching the 32-bit pad given to XCreateImage
    // below; a bytes_per_line of 0 lets Xlib work out the row length.
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) pixels[static_cast<std::size_t>(y) * w + x] = PatternRgb(x, y);
    XImage* image = XCreateImage(display_, DefaultVisual(display_, DefaultScreen(display_)), depth,
                                 ZPixmap, 0, reinterpret_cast<char*>(pixels.data()), w, h, 32, 0);
    GC gc = XCreateGC(display_, pixmap, 0, nullptr);
    XPutImage(display_, pixmap, gc, image, 0, 0, 0, 0, w, h);
    // XDestroyImage would otherwise free the vector's buffer as well, and the vector then frees it
    // again.
    image->data = nullptr;  // owned by the vector
    XDestroyImage(image);
    XFreeGC(display_, gc);
    XSetWindowBackgroundPixmap(display_, root, pixmap);
    XClearWindow(display_, root);
    XSetCloseDownMode(display_, RetainPermanent);  // the background stays after we leave
    Sync();
}

void XSession::MovePointer(int x, int y) {
    XTestFakeMotionEvent(display_, DefaultScreen(display_), x, y, 0);
    Sync();
}

void XSession::PressKey(const char* keysym, const std::vector<const char*>& modifiers) {
    std::vector<KeyCode> held;
    // Modifiers go down in the order given and come up in reverse, around one press and release of
    // the key.
    for (const char* m : modifiers) held.push_back(XKeysymToKeycode(display_, XStringToKeysym(m)));
    for (KeyCode k : held) XTestFakeKeyEvent(display_, k, True, 0);
    const KeyCode code = XKeysymToKeycode(display_, XStringToKeysym(keysym));
    XTestFakeKeyEvent(display_, code, True, 0);
    XTestFakeKeyEvent(display_, code, False, 0);
    for (auto it = held.rbegin(); it != held.rend(); ++it) XTestFakeKeyEvent(display_, *it, False, 0);
    Sync();
}

Bitmap XSession::Grab(const Rect& area) {
    XImage* image = XGetImage(display_, DefaultRootWindow(display_), area.left, area.top,
                              area.Width(), area.Height(), AllPlanes, ZPixmap);
    if (!image) throw std::runtime_error("XGetImage failed");
    Bitmap out(area.Width(), area.Height());
    for (int y = 0; y < area.Height(); ++y)
        for (int x = 0; x < area.Width(); ++x) {
            // The low byte of the pixel value is written first, so each pixel lands as blue,
            // green, red.
            const unsigned long p = XGetPixel(image, x, y);
            std::uint8_t* o = out.ScanLine(y) + 3 * x;
            o[0] = p & 0xff, o[1] = (p >> 8) & 0xff, o[2] = (p >> 16) & 0xff;
        }
    XDestroyImage(image);
    return out;
}

namespace {

std::string WindowTitle(Display* d, Window w) {
    Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    Atom netName = XInternAtom(d, "_NET_WM_NAME", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(d, w, netName, 0, 1024, False, utf8, &type, &format, &count, &after,
                           &data) == Success &&
        data) {
        title.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
    }
    return title;
}

// Depth first over viewable windows only, stopping at the first title match; an unmapped window's
// subtree is never searched. Returns 0 when nothing matches.
Window FindIn(Display* d, Window parent, const std::string& title) {
    Window root, up, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, parent, &root, &up, &children, &count)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable) continue;
        if (WindowTitle(d, children[i]) == title)
            found = children[i];
        else
            found = FindIn(d, children[i], title);  // under a window manager's frame
    }
    if (children) XFree(children);
    return found;
}

}  // namespace

// Polls every 50 ms and returns 0 once the timeout passes; a zero timeout searches not even once.
Window XSession::FindWindow(const std::string& title, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        if (Window w = FindIn(display_, DefaultRootWindow(display_), title)) return w;
        Settle(50);
    }
    return 0;
}

Rect XSession::ClientRect(Window w) {
    XWindowAttributes a;
    XGetWindowAttributes(display_, w, &a);
    int x = 0, y = 0;
    Window child;
    // Maps the client's origin into root coordinates; width and height come from the attributes,
    // so frame and border are outside the result.
    XTranslateCoordinates(display_, w, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
    return {x, y, x + a.width, y + a.height};
}

void XSession::MoveWindow(Window w, int x, int y) {
    XMoveWindow(display_, w, x, y);
    Sync();
}

Program::Program(const std::string& path, const std::vector<std::string>& env) {
    pid_ = fork();
    if (pid_ == 0) {
        // putenv keeps the pointer it is given, so each entry is copied to memory that lives until
        // exec. If exec fails the child leaves with 127 and never runs the parent's code.
        for (const std::string& e : env) putenv(strdup(e.c_str()));
        execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
}

Program::~Program() {
    // SIGTERM first with 3 s to end, then SIGKILL and 1 s more to reap it.
    if (Running()) {
        Terminate();
        if (Wait(std::chrono::milliseconds(3000)) < 0) kill(pid_, SIGKILL), Wait(std::chrono::milliseconds(1000));
    }
}

bool Program::Running() {
    // Once status_ is set the process is not asked again. A normal exit gives its code; a signal
    // gives 128 plus its number, so SIGKILL (9) gives 137.
    if (pid_ <= 0 || status_ >= 0) return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return false;
    }
    return true;
}

int Program::Wait(std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (Running() && std::chrono::steady_clock::now() < end) Settle(20);
    return status_;
}

void Program::Terminate() {
    if (pid_ > 0) kill(pid_, SIGTERM);
}

}  // namespace vistrel::e2e
