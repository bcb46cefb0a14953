/*
 * Drives a real X server for end-to-end tests through one Xlib connection that XSession opens and
 * closes. It paints a pattern on the root window, fakes pointer and key input with XTest, grabs
 * screen pixels, and finds and moves windows by their _NET_WM_NAME title. Window searches walk the
 * window tree from the root under a temporary error handler. Window-manager state is read from
 * EWMH properties through one helper that returns a property's 32-bit values. Most calls that
 * change something end with XSync, so the server has handled them before the test looks. Program
 * forks and execs the program under test, optionally with standard error sent to a file, and reaps
 * it by polling waitpid, ending it on destruction if it still runs.
 */
#include "tests/support/x_session.h"

#include "tests/support/pattern.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace vistrel::e2e {

const char* ProgramPath() {
    return VISTREL_PROGRAM_FILE;
}

// XOpenDisplay(nullptr) connects to the display named by DISPLAY. A failure throws, so every other
// member can rely on display_. The static_assert lets the header's XWindow carry a Window id
// without including Xlib.
XSession::XSession() : display_(XOpenDisplay(nullptr)) {
    static_assert(sizeof(XWindow) == sizeof(Window));
    if (!display_) throw std::runtime_error("cannot open the X display (DISPLAY unset?)");
}

XSession::~XSession() {
    // The pattern stays (RetainPermanent), the test's own windows go with it.
    for (Window w : created_) XDestroyWindow(display_, w);
    XCloseDisplay(display_);
}

// Asked afresh: Xlib's own figures keep the size the screen had at connection.
int XSession::ScreenWidth() const {
    XWindowAttributes a{};
    XGetWindowAttributes(display_, DefaultRootWindow(display_), &a);
    return a.width;
}

int XSession::ScreenHeight() const {
    XWindowAttributes a{};
    XGetWindowAttributes(display_, DefaultRootWindow(display_), &a);
    return a.height;
}

void XSession::Sync() {
    XSync(display_, False);
}

// Builds the pattern on the client as one 32-bit word per pixel, uploads it into a pixmap of the
// screen's depth, and makes that the root background. The buffer is width × height words, e.g.
// 1920 × 1080 → about 8.3 MB.
void XSession::PaintPattern() {
    const int w = ScreenWidth(), h = ScreenHeight();
    const Window root = DefaultRootWindow(display_);
    const int depth = DefaultDepth(display_, DefaultScreen(display_));
    Pixmap pixmap = XCreatePixmap(display_, root, w, h, depth);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixels[static_cast<std::size_t>(y) * w + x] = testing::PatternRgb(x, y);
    // The image borrows the vector's buffer; a bytes_per_line of 0 lets Xlib derive each row's
    // length from the width and the 32-bit pad.
    XImage* image = XCreateImage(display_, DefaultVisual(display_, DefaultScreen(display_)), depth,
                                 ZPixmap, 0, reinterpret_cast<char*>(pixels.data()), w, h, 32, 0);
    GC gc = XCreateGC(display_, pixmap, 0, nullptr);
    XPutImage(display_, pixmap, gc, image, 0, 0, 0, 0, w, h);
    image->data = nullptr;  // owned by the vector
    // With data cleared, this frees only the XImage structure and leaves the pixels to the vector.
    XDestroyImage(image);
    XFreeGC(display_, gc);
    XSetWindowBackgroundPixmap(display_, root, pixmap);
    XClearWindow(display_, root);
    XSetCloseDownMode(display_, RetainPermanent);  // the background stays after we leave
    Sync();
}

void XSession::MovePointer(int x, int y) {
    // Absolute motion on the default screen, faked as device input, unlike WarpPointer.
    XTestFakeMotionEvent(display_, DefaultScreen(display_), x, y, 0);
    Sync();
}

void XSession::WarpPointer(int x, int y) {
    XWarpPointer(display_, None, DefaultRootWindow(display_), 0, 0, 0, 0, x, y);
    Sync();
}

// Shape 0 restores the default cursor. Otherwise the cursor is freed at once, and the root keeps
// showing it, because X keeps a cursor alive while a window uses it.
void XSession::SetRootCursor(unsigned shape) {
    const Window root = DefaultRootWindow(display_);
    if (shape == 0) {
        XUndefineCursor(display_, root);
    } else {
        const Cursor cursor = XCreateFontCursor(display_, shape);
        XDefineCursor(display_, root, cursor);
        XFreeCursor(display_, cursor);
    }
    Sync();
}

// Button 1 is pressed and released with no delay, at the pointer's current position.
void XSession::Click() {
    XTestFakeButtonEvent(display_, 1, True, 0);
    XTestFakeButtonEvent(display_, 1, False, 0);
    Sync();
}

// Modifiers go down in the given order, then the key goes down and up, then the modifiers come up
// in reverse order, e.g. PressKey("c", {"Control_L"}) sends Control down, c down, c up, Control
// up.
void XSession::PressKey(const char* keysym, const std::vector<const char*>& modifiers) {
    std::vector<KeyCode> held;
    for (const char* m : modifiers) held.push_back(XKeysymToKeycode(display_, XStringToKeysym(m)));
    for (KeyCode k : held) XTestFakeKeyEvent(display_, k, True, 0);
    const KeyCode code = XKeysymToKeycode(display_, XStringToKeysym(keysym));
    XTestFakeKeyEvent(display_, code, True, 0);
    XTestFakeKeyEvent(display_, code, False, 0);
    for (auto it = held.rbegin(); it != held.rend(); ++it)
        XTestFakeKeyEvent(display_, *it, False, 0);
    Sync();
}

Bitmap XSession::Grab(const Rect& area) {
    // The server refuses (and Xlib ends the process on) a request reaching past
    // the root window, as a window partly off the screen would ask: only the
    // part on the screen is read, the rest stays black.
    Bitmap out(area.Width(), area.Height());
    // Clipped to the screen, e.g. area (-10,0)-(90,50) gives a 100-wide result, reads root columns
    // 0 to 89 into it, and leaves its columns 0 to 9 black.
    const Rect shown = area.Intersected({0, 0, ScreenWidth(), ScreenHeight()});
    if (shown.Empty()) return out;
    XImage* image = XGetImage(display_, DefaultRootWindow(display_), shown.left, shown.top,
                              shown.Width(), shown.Height(), AllPlanes, ZPixmap);
    if (!image) throw std::runtime_error("XGetImage failed");
    for (int y = 0; y < shown.Height(); ++y)
        for (int x = 0; x < shown.Width(); ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            // The destination is shifted by how far the shown part lies inside the requested area.
            // The pixel value is split low byte first into the output's B, G, R.
            std::uint8_t* o =
                out.ScanLine(shown.top - area.top + y) + 3 * (shown.left - area.left + x);
            o[0] = p & 0xff, o[1] = (p >> 8) & 0xff, o[2] = (p >> 16) & 0xff;
        }
    XDestroyImage(image);
    return out;
}

namespace {

// Reads only _NET_WM_NAME as UTF8_STRING, up to 1024 32-bit units (4 KB). A missing property, or
// one of another type, gives an empty title.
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

// Adds the windows titled `title` at or below `parent` to `found`, up to `most`;
// with `mappedOnly`, only those that are viewable.
void FindIn(Display* d, Window parent, const std::string& title, std::vector<Window>& found,
            std::size_t most, bool mappedOnly) {
    Window root, up, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, parent, &root, &up, &children, &count)) return;
    // Children come bottom to top in XQueryTree's stacking order and each is searched depth first,
    // so with most = 1 the match comes from the lowest sibling that holds one. A matching window's
    // own children are not searched.
    for (unsigned i = 0; i < count && found.size() < most; ++i) {
        XWindowAttributes a;
        // A window whose attributes can't be read is skipped. With mappedOnly, a window that is
        // not viewable is skipped together with its whole subtree.
        if (!XGetWindowAttributes(d, children[i], &a) || (mappedOnly && a.map_state != IsViewable))
            continue;
        if (WindowTitle(d, children[i]) == title)
            found.push_back(children[i]);
        else
            FindIn(d, children[i], title, found, most, mappedOnly);  // under a manager's frame
    }
    if (children) XFree(children);
}

// Windows may go between listing them and asking about them (menus, tooltips,
// a compositor's own): such errors are skipped while searching, not fatal.
int SkipError(Display*, XErrorEvent*) {
    // Xlib ignores the returned value; having this handler in place of the default one keeps the
    // process running.
    return 0;
}

std::vector<Window> FindAll(Display* d, const std::string& title, std::size_t most,
                            bool mappedOnly = true) {
    // The first sync delivers errors from earlier requests to the previous handler, so only the
    // search's own errors are swallowed. The second sync makes every search error arrive before
    // that handler comes back.
    XSync(d, False);
    const auto before = XSetErrorHandler(SkipError);
    std::vector<Window> found;
    FindIn(d, DefaultRootWindow(d), title, found, most, mappedOnly);
    XSync(d, False);
    XSetErrorHandler(before);
    return found;
}

}  // namespace

// A fresh search runs every poll until a match is found or `limit` passes; WaitFor asks before it
// checks the clock, so a limit of 0 still searches once.
Window XSession::FindWindow(const std::string& title, std::chrono::milliseconds limit) {
    Window found = 0;
    testing::WaitFor(
        [&] {
            const std::vector<Window> w = FindAll(display_, title, 1);
            found = w.empty() ? 0 : w[0];
            return found != 0;
        },
        limit);
    return found;
}

// Unmapped windows count too, so a window is seen before the manager maps it; the search stops at
// the first match.
bool XSession::WindowExists(const std::string& title) {
    return !FindAll(display_, title, 1, false).empty();
}

std::vector<XWindow> XSession::FindWindows(const std::string& title) {
    // No limit on matches; the ids are copied into XWindow, which the constructor's static_assert
    // holds to Window's size.
    const std::vector<Window> found = FindAll(display_, title, SIZE_MAX);
    return {found.begin(), found.end()};
}

// The origin is the window's (0,0) translated into root coordinates, so it stays right under a
// manager's frame, where a.x and a.y would be relative to the frame. Width and height exclude the
// border.
Rect XSession::ClientRect(Window w) {
    XWindowAttributes a;
    XGetWindowAttributes(display_, w, &a);
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(display_, w, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
    return {x, y, x + a.width, y + a.height};
}

// When a window manager runs, the server hands such requests to it, and it decides the final
// geometry.
void XSession::MoveWindow(Window w, int x, int y) {
    XMoveWindow(display_, w, x, y);
    Sync();
}

void XSession::ResizeWindow(Window w, int width, int height) {
    XResizeWindow(display_, w, width, height);
    Sync();
}

// The window is raised and focused directly at the server. RevertToParent gives the focus to the
// parent if the window later becomes unviewable.
void XSession::Focus(Window w) {
    XRaiseWindow(display_, w);
    XSetInputFocus(display_, w, RevertToParent, CurrentTime);
    Sync();
}

// A window-manager request about window w, sent to the root window as EWMH asks.
void XSession::AskWindowManager(XWindow w, const char* message, long first, long second) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(display_, message, False);
    // Format 32 makes data.l the payload; the fields after the second stay zero in the
    // value-initialised event.
    e.xclient.format = 32;
    e.xclient.data.l[0] = first;
    e.xclient.data.l[1] = second;
    XSendEvent(display_, DefaultRootWindow(display_), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &e);
    Sync();
}

// Both as a pager: the window manager obeys.
void XSession::Close(XWindow w) {
    AskWindowManager(w, "_NET_CLOSE_WINDOW", CurrentTime, 2);
}

// For _NET_ACTIVE_WINDOW the source indication comes first and the timestamp second, the reverse
// of _NET_CLOSE_WINDOW's order above.
void XSession::Activate(XWindow w) {
    AskWindowManager(w, "_NET_ACTIVE_WINDOW", 2, CurrentTime);
}

// Compares the server's focus window with w exactly, so focus on a child of w, or on its frame,
// counts as not focused.
bool XSession::HasFocus(XWindow w) {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display_, &focus, &revert);
    return focus == w;
}

namespace {

// Reads up to 4096 32-bit items of the given type; a missing property, another type or an 8- or
// 16-bit format gives an empty list. Xlib hands 32-bit items back as C longs, so they are read as
// unsigned long even where long is 64 bits.
std::vector<unsigned long> CardinalList(Display* d, Window w, const char* name, Atom type) {
    Atom actual;
    int format;
    unsigned long count = 0, after;
    unsigned char* data = nullptr;
    std::vector<unsigned long> values;
    if (XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, 4096, False, type, &actual,
                           &format, &count, &after, &data) == Success &&
        data && format == 32) {
        const auto* longs = reinterpret_cast<const unsigned long*>(data);
        values.assign(longs, longs + count);
    }
    // Freed whenever it was set, also when the format did not match and nothing was taken.
    if (data) XFree(data);
    return values;
}

}  // namespace

std::vector<unsigned long> XSession::CardinalProperty(XWindow w, const char* name) {
    // AnyPropertyType accepts whatever type the property has, unlike the typed readers below.
    return CardinalList(display_, w, name, AnyPropertyType);
}

std::vector<long> XSession::FrameExtents(Window w) {
    const auto v = CardinalList(display_, w, "_NET_FRAME_EXTENTS", XA_CARDINAL);
    // Anything other than exactly four values, a missing property included, reads as no frame,
    // e.g. a window not yet framed gives {0,0,0,0}.
    if (v.size() != 4) return {0, 0, 0, 0};
    return {static_cast<long>(v[0]), static_cast<long>(v[1]), static_cast<long>(v[2]),
            static_cast<long>(v[3])};
}

std::vector<std::string> XSession::WmState(XWindow w) {
    return AtomNames(w, "_NET_WM_STATE");
}

std::vector<std::string> XSession::AllowedActions(XWindow w) {
    return AtomNames(w, "_NET_WM_ALLOWED_ACTIONS");
}

std::vector<std::string> XSession::AtomNames(XWindow w, const char* property) {
    std::vector<std::string> names;
    // One server round trip per atom. A null name becomes an empty string, so the names line up
    // one for one with the property's atoms.
    for (unsigned long atom : CardinalList(display_, w, property, XA_ATOM)) {
        char* name = XGetAtomName(display_, atom);
        names.push_back(name ? name : "");
        if (name) XFree(name);
    }
    return names;
}

XWindow XSession::ActiveWindow() {
    const auto v =
        CardinalList(display_, DefaultRootWindow(display_), "_NET_ACTIVE_WINDOW", XA_WINDOW);
    // 0 when the property is unset or empty, and also when the manager itself reports no active
    // window.
    return v.empty() ? 0 : v[0];
}

bool XSession::WindowManagerRuns() {
    // Checks only that the root names a supporting window; that window itself is not looked at, so
    // a property left by a manager that has exited still reads as running.
    return !CardinalList(display_, DefaultRootWindow(display_), "_NET_SUPPORTING_WM_CHECK",
                         XA_WINDOW)
                .empty();
}

std::vector<XWindow> XSession::Stacking() {
    std::vector<XWindow> windows;
    // Empty when no manager keeps the list up to date.
    for (unsigned long w : CardinalList(display_, DefaultRootWindow(display_),
                                        "_NET_CLIENT_LIST_STACKING", XA_WINDOW))
        windows.push_back(w);
    return windows;
}

Window XSession::CreateWindow(const std::string& title, const Rect& where) {
    // A borderless window with background pixel 0xffffff, titled through _NET_WM_NAME in UTF-8,
    // the only property FindWindow's search reads. It is recorded so the session destroys it.
    const Window w = XCreateSimpleWindow(display_, DefaultRootWindow(display_), where.left,
                                         where.top, where.Width(), where.Height(), 0, 0, 0xffffff);
    XChangeProperty(display_, w, XInternAtom(display_, "_NET_WM_NAME", False),
                    XInternAtom(display_, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()),
                    static_cast<int>(title.size()));
    XMapWindow(display_, w);
    Sync();
    created_.push_back(w);
    return w;
}

Program::Program(const std::string& path, const std::vector<std::string>& env,
                 const std::string& errors, const std::vector<std::string>& args) {
    // Built before the fork: the child only execs.
    std::vector<char*> argv{const_cast<char*>(path.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // In the child, a failed redirect of standard error exits with 126 and a failed exec with 127,
    // so Wait reports both as exit statuses. _exit skips flushing the stdio buffers copied from
    // the parent. A failed fork leaves pid_ at -1, which Running treats as not running.
    pid_ = fork();
    if (pid_ == 0) {
        if (!errors.empty() && !std::freopen(errors.c_str(), "w", stderr)) _exit(126);
        // putenv keeps the very string it is given, so each entry is a strdup copy that lasts the
        // child's life; NAME=value entries add to or replace the inherited environment.
        for (const std::string& e : env) putenv(strdup(e.c_str()));
        execv(path.c_str(), argv.data());
        _exit(127);
    }
}

Program::~Program() {
    // A program still running gets SIGTERM and up to kPatience to end, then SIGKILL and another
    // wait, so destruction can block for about a minute.
    if (Running()) {
        Terminate();
        if (Wait() < 0) kill(pid_, SIGKILL), Wait();
    }
}

bool Program::Running() {
    // Once reaped, the status is kept and the process reads as not running without asking again.
    // The status is the exit code as is, or 128 plus the signal, e.g. SIGTERM (15) gives 143.
    if (pid_ <= 0 || status_ >= 0) return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return false;
    }
    return true;
}

int Program::Wait(std::chrono::milliseconds limit) {
    testing::WaitFor([this] { return !Running(); }, limit);
    // -1 only if the limit passed before the process was reaped, since status_ stays -1 until
    // then.
    return status_;
}

void Program::Terminate() {
    // Only sends the signal; Running or Wait must still reap the process.
    if (pid_ > 0) kill(pid_, SIGTERM);
}

}  // namespace vistrel::e2e
