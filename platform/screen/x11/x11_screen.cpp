// Screen services over Xlib: MIT-SHM capture into a segment reused from pass to
// pass (plain XGetImage where shared memory is not offered), XQueryPointer,
// RandR monitors, and the Damage extension's reports of what changed on screen.
// Between passes it waits for the server's events: raw pointer motion (XInput
// 2), drawings (Damage) and cursor changes (XFixes), and for the server's
// answers, twice a second, of where the pointer is, for the warps that raise no
// motion events.
// Qt before Xlib: Xlib's macros (Bool, Status, None) would break Qt's headers.
#include <QSocketNotifier>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/sync.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/sync.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>

#include "platform/screen/x11/x11_screen.h"

#include "platform/screen/early_exit.h"
#include "platform/screen/screen_rows.h"
#include "platform/window_system.h"

namespace vistrel {
namespace {

// Xlib reports protocol errors through one process-wide handler; ours only
// records them, so a refused request turns into a failed call, not an exit.
int lastXError = 0;
int RecordXError(Display*, XErrorEvent* e) {
    lastXError = e->error_code;
    return 0;
}

// The connection itself is gone (the X server ended): nothing can be shown any
// more, so say so in one line and end, instead of Xlib's report and abort.
int ConnectionLost(Display*) {
    RunBeforeEarlyExit();
    std::fputs("tavorix: the connection to the X server was lost; ending.\n", stderr);
    std::_Exit(1);
}

// A warp (XWarpPointer by another program) moves the pointer without motion
// events: while the window rests, the server tells where the pointer is this
// often.
constexpr int kWarpCheckMs = 500;

// Where the pointer is, asked of the server ahead of time: on a connection of
// its own, a SYNC Await holds the question until the server's clock reaches
// the time asked for, so the answer itself wakes the program; no timer of ours
// runs, and no wait for a reply follows the wake-up.
class PointerWatch {
  public:
    // Null where the server has no SYNC extension or no SERVERTIME counter.
    static std::unique_ptr<PointerWatch> Open(Display* display) {
        int event = 0, error = 0, major = 0, minor = 0;
        if (!XSyncQueryExtension(display, &event, &error) ||
            !XSyncInitialize(display, &major, &minor))
            return nullptr;
        XSyncCounter clock = 0;
        int count = 0;
        XSyncSystemCounter* counters = XSyncListSystemCounters(display, &count);
        for (int i = 0; i < count; ++i)
            if (std::strcmp(counters[i].name, "SERVERTIME") == 0) clock = counters[i].counter;
        if (counters) XSyncFreeSystemCounterList(counters);
        if (!clock) return nullptr;
        std::unique_ptr<PointerWatch> watch(new PointerWatch);
        watch->clock_ = static_cast<xcb_sync_counter_t>(clock);
        watch->root_ = static_cast<xcb_window_t>(DefaultRootWindow(display));
        watch->c_ = xcb_connect(DisplayString(display), nullptr);
        if (xcb_connection_has_error(watch->c_)) return nullptr;
        free(xcb_sync_initialize_reply(
            watch->c_, xcb_sync_initialize(watch->c_, XCB_SYNC_MAJOR_VERSION, 1), nullptr));
        watch->ReadServerClock();
        if (watch->Broken()) return nullptr;
        return watch;
    }

    ~PointerWatch() {
        if (c_) xcb_disconnect(c_);
    }

    int Descriptor() const { return xcb_get_file_descriptor(c_); }
    bool Broken() const { return gaveUp_ || xcb_connection_has_error(c_) != 0; }

    // Asks where the pointer is `ms` from now, unless a question is under way:
    // its answer is due sooner.
    void AskIn(int ms) {
        if (asked_ || Broken()) return;
        const std::int64_t at = LocalMs() + offset_ + ms;
        xcb_sync_waitcondition_t wait{};
        wait.trigger.counter = clock_;
        wait.trigger.wait_type = XCB_SYNC_VALUETYPE_ABSOLUTE;
        wait.trigger.wait_value = {static_cast<std::int32_t>(at >> 32),
                                   static_cast<std::uint32_t>(at)};
        wait.trigger.test_type = XCB_SYNC_TESTTYPE_POSITIVE_COMPARISON;
        wait.event_threshold = {INT32_MAX, UINT32_MAX};  // no CounterNotify events
        xcb_sync_await(c_, 1, &wait);
        question_ = xcb_query_pointer(c_, root_);
        xcb_flush(c_);
        asked_ = true;
        dueMs_ = at - offset_;
        askedForMs_ = ms;
    }

    // The answer, once it has come.
    std::optional<Point> Answer() {
        void* reply = nullptr;
        xcb_generic_error_t* error = nullptr;
        if (!asked_ || !xcb_poll_for_reply(c_, question_.sequence, &reply, &error)) return {};
        asked_ = false;
        free(error);
        // An answer well before its time: the clocks went apart, or the server
        // does not hold the question. The server's clock is read again; answers
        // that keep coming early end the watch rather than keep the program busy.
        if (LocalMs() < dueMs_ - askedForMs_ / 2) {
            if (++early_ > 3) gaveUp_ = true;
            ReadServerClock();
        } else {
            early_ = 0;
        }
        if (!reply) return {};
        const auto* r = static_cast<xcb_query_pointer_reply_t*>(reply);
        const Point p{r->root_x, r->root_y};
        free(reply);
        return p;
    }

  private:
    PointerWatch() = default;

    void ReadServerClock() {
        xcb_sync_query_counter_reply_t* r =
            xcb_sync_query_counter_reply(c_, xcb_sync_query_counter(c_, clock_), nullptr);
        if (!r) return;
        offset_ = (std::int64_t{r->counter_value.hi} << 32 | r->counter_value.lo) - LocalMs();
        free(r);
    }

    static std::int64_t LocalMs() {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    xcb_connection_t* c_ = nullptr;
    xcb_window_t root_ = 0;
    xcb_sync_counter_t clock_ = 0;
    std::int64_t offset_ = 0;  // the server's clock less ours, ms
    bool asked_ = false;
    xcb_query_pointer_cookie_t question_{};
    std::int64_t dueMs_ = 0;  // when the answer is due, on our clock
    int askedForMs_ = 0;
    int early_ = 0;  // answers in a row that came well before their time
    bool gaveUp_ = false;
};

class X11Screen final : public ScreenServices {
  public:
    explicit X11Screen(Display* display) : display_(display), root_(DefaultRootWindow(display)) {
        XSetErrorHandler(RecordXError);
        XSetIOErrorHandler(ConnectionLost);
        int major = 0, minor = 0;
        Bool pixmaps = False;
        useShm_ = XShmQueryVersion(display_, &major, &minor, &pixmaps) == True &&
                  std::getenv("VISTREL_NO_SHM") == nullptr;
        int error = 0;
        hasRandr_ = XRRQueryExtension(display_, &randrEvent_, &error) == True;
        // The root window's size and the monitors are followed through events, so
        // a pass costs no extra round trips to ask for them.
        XSelectInput(display_, root_, StructureNotifyMask);
        if (hasRandr_)
            XRRSelectInput(display_, root_,
                           RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask |
                               RROutputChangeNotifyMask | RRResourceChangeNotifyMask);
        XWindowAttributes a{};
        XGetWindowAttributes(display_, root_, &a);
        rootRect_ = {0, 0, a.width, a.height};
        // Every drawing on the screen is reported as a rectangle, so a pass over a
        // screen that did not change can be skipped. VISTREL_NO_DAMAGE=1 turns it
        // off, to compare.
        int damageError = 0;
        if (XDamageQueryExtension(display_, &damageEvent_, &damageError) == True &&
            std::getenv("VISTREL_NO_DAMAGE") == nullptr)
            damage_ = XDamageCreate(display_, root_, XDamageReportRawRectangles);
        // Pointer motion from any device, over any window, as raw events on the
        // root window (delivered to every client that asks from XInput 2.1 on).
        int xiEvent = 0, xiMajor = 2, xiMinor = 2;
        if (XQueryExtension(display_, "XInputExtension", &xiOpcode_, &xiEvent, &error) &&
            XIQueryVersion(display_, &xiMajor, &xiMinor) == Success &&
            (xiMajor > 2 || xiMinor >= 1)) {
            unsigned char bits[XIMaskLen(XI_RawMotion)] = {};
            XISetMask(bits, XI_RawMotion);
            XIEventMask mask{XIAllMasterDevices, sizeof bits, bits};
            rawMotion_ = XISelectEvents(display_, root_, &mask, 1) == Success;
        }
        if (XFixesQueryExtension(display_, &fixesEvent_, &error)) {
            XFixesSelectCursorInput(display_, root_, XFixesDisplayCursorNotifyMask);
            hasFixes_ = true;
        }
    }

    ~X11Screen() override {
        notifier_.reset();  // before the connections they watch
        watchNotifier_.reset();
        watch_.reset();
        if (damage_) XDamageDestroy(display_, damage_);
        ReleaseShm();
        XCloseDisplay(display_);
    }

    const char* Name() const override { return "x11"; }
    std::string Problem() const override { return problem_; }

    Point CursorPos() override {
        // A reading the gate's reopening took just now, for the pass it let run.
        constexpr auto kJustNow = std::chrono::milliseconds(2);
        if (std::exchange(pointerForPass_, false) &&
            std::chrono::steady_clock::now() - roundTrip_ < kJustNow)
            return pointer_;
        return QueryPointer();
    }

    // Asks the server where the pointer is; its reply comes after every event
    // sent before it, so the events are read by the same system calls.
    Point QueryPointer() {
        Window rootReturn = 0, child = 0;
        int rx = 0, ry = 0, wx = 0, wy = 0;
        unsigned mask = 0;
        XQueryPointer(display_, root_, &rootReturn, &child, &rx, &ry, &wx, &wy, &mask);
        roundTrip_ = std::chrono::steady_clock::now();
        // Found elsewhere than last time (a warp, or a read between passes): a change.
        const Point p{rx, ry};
        if (p != pointer_) changeCame_ = true;
        pointer_ = p;
        return p;
    }

    // Only with every report at hand: the pointer's motion, the drawings and
    // the server's answers of where the pointer is.
    bool SetChangeReceiver(std::function<void()> changed) override {
        if (!rawMotion_ || !damage_) return false;
        if (!notifier_) {
            watch_ = PointerWatch::Open(display_);
            if (!watch_) return false;
            notifier_ = std::make_unique<QSocketNotifier>(ConnectionNumber(display_),
                                                          QSocketNotifier::Read);
            notifier_->setEnabled(false);
            QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] {
                TakeEvents();
                ReportChange();
            });
            watchNotifier_ =
                std::make_unique<QSocketNotifier>(watch_->Descriptor(), QSocketNotifier::Read);
            watchNotifier_->setEnabled(false);
            QObject::connect(watchNotifier_.get(), &QSocketNotifier::activated, [this] {
                TakeAnswer();
                ReportChange();
                if (watch_->Broken())
                    watchNotifier_->setEnabled(false);  // the X server is gone, or going
                else if (waiting_)
                    watch_->AskIn(kWarpCheckMs);
            });
        }
        changed_ = std::move(changed);
        if (!changed_) StopWaiting();
        return true;
    }

    void ForgetChanges() override {
        TakeEvents();  // just after the pointer query: the events it brought in
        // An answer of the watch's that came before this pass's query is older.
        if (watch_) watch_->Answer();
        changeCame_ = false;
        StopWaiting();
    }

    bool WaitForChange() override {
        if (!changed_) return false;
        // Events read into Xlib's queue by earlier requests would not wake the
        // notifier: they are taken first, and so is an answer that came since.
        // One pointer query reads them, finds a warp, and gives the pass that
        // runs now its pointer: one round trip where reading the connection
        // and then asking took two.
        QueryPointer();
        TakeEvents();
        TakeAnswer();
        if (changeCame_) {
            pointerForPass_ = true;
            return false;
        }
        waiting_ = true;
        notifier_->setEnabled(true);
        watch_->AskIn(kWarpCheckMs);
        watchNotifier_->setEnabled(!watch_->Broken());
        return true;
    }

    std::vector<Rect> Displays() override {
        TakeEvents();
        if (!monitorsKnown_) {
            // A monitor cannot show more than the screen has: keep each within the root.
            monitors_.clear();
            const Rect root = rootRect_;
            for (const Rect& m : AskMonitors())
                if (!m.Intersected(root).Empty()) monitors_.push_back(m.Intersected(root));
            if (monitors_.empty()) monitors_.push_back(root);
            monitorsKnown_ = true;
        }
        return monitors_;
    }

    std::vector<Rect> AskMonitors() {
        std::vector<Rect> result;
        if (hasRandr_) {
            int count = 0;
            XRRMonitorInfo* monitors = XRRGetMonitors(display_, root_, True, &count);
            for (int i = 0; i < count; ++i) {
                const XRRMonitorInfo& m = monitors[i];
                const Rect r{m.x, m.y, m.x + m.width, m.y + m.height};
                if (m.primary)
                    result.insert(result.begin(), r);
                else
                    result.push_back(r);
            }
            if (monitors) XRRFreeMonitors(monitors);
        }
        if (result.empty()) result.push_back(RootRect());
        return result;
    }

    std::uint32_t PixelColour(Point p) override {
        // A plain request: the shared segment stays sized for the pass's captures.
        if (!RootRect().Contains(p)) return 0;
        XImage* one = GrabPlain({p.x, p.y, p.x + 1, p.y + 1});
        if (!one) return 0;
        Bitmap pixel(1, 1);
        CopyInto(one, 0, 0, pixel);
        XDestroyImage(one);
        return pixel.ColourValue(0, 0);
    }

    bool Capture(const Rect& area, Bitmap& image) override {
        image.SetPixelFormat(PixelFormat::Bgr24);
        image.SetSize(area.Width(), area.Height());
        const Rect visible = area.Intersected(RootRect());
        // What lies beyond the screen stays black; an area on the screen is all
        // overwritten.
        if (visible != area) image.Clear();
        if (visible.Empty()) return true;  // all of it beyond the screen: black

        // A drawing the server reports before it reached these requests is in the
        // picture they read.
        const unsigned long serial = NextRequest(display_);
        XImage* shot = useShm_ ? GrabShm(visible) : nullptr;
        const bool shared = shot != nullptr;
        if (!shot) shot = GrabPlain(visible);
        if (!shot) {
            problem_ = "The X server refused to give the screen's pixels.";
            image.Clear();
            return false;
        }
        problem_.clear();
        CopyInto(shot, visible.left - area.left, visible.top - area.top, image);
        if (!shared) XDestroyImage(shot);
        // From here on, a drawing that touches the area is reported and undoes this.
        captured_ = area;
        capturedSerial_ = serial;
        capturedStill_ = damage_ != 0;
        return true;
    }

    bool Unchanged(const Rect& area) override {
        TakeEvents();  // the reports of everything drawn before the last request
        return capturedStill_ && area == captured_;
    }

  private:
    // Follows what the server reports: the root window resized, monitors changed.
    // The connection is read once, then Xlib's queue emptied: a system call per
    // event would cost more than the events, and what comes meanwhile waits in
    // the socket for the next reading (a wait's notifier wakes for it).
    void TakeEvents() {
        for (int queued = EventsQueued(); queued > 0;
             queued = XEventsQueued(display_, QueuedAlready)) {
            XEvent e;
            XNextEvent(display_, &e);
            if (damage_ && e.type == damageEvent_ + XDamageNotify) {
                const XRectangle& d = reinterpret_cast<const XDamageNotifyEvent&>(e).area;
                const Rect drawn{d.x, d.y, d.x + d.width, d.y + d.height};
                const bool afterCapture = e.xany.serial >= capturedSerial_;
                if (afterCapture && !drawn.Intersected(captured_).Empty())
                    capturedStill_ = false, changeCame_ = true;
            } else if (e.type == GenericEvent && e.xcookie.extension == xiOpcode_) {
                changeCame_ = true;  // raw motion: the pointer may have moved
            } else if (hasFixes_ && e.type == fixesEvent_ + XFixesCursorNotify) {
                changeCame_ = true;  // another cursor: it entered another window
            } else if (e.type == ConfigureNotify && e.xconfigure.window == root_) {
                rootRect_ = {0, 0, e.xconfigure.width, e.xconfigure.height};
                monitorsKnown_ = capturedStill_ = false;
                changeCame_ = true;
            } else if (hasRandr_ && e.type >= randrEvent_ && e.type <= randrEvent_ + RRNotify) {
                XRRUpdateConfiguration(&e);
                monitorsKnown_ = capturedStill_ = false;
                changeCame_ = true;
            }
        }
    }

    // The pointer found elsewhere than the last query found it: a warp.
    void TakeAnswer() {
        if (const std::optional<Point> p = watch_->Answer(); p && *p != pointer_)
            changeCame_ = true;
    }

    // Tells the receiver, once, of a change that came while the window waited.
    void ReportChange() {
        if (!waiting_ || !changeCame_) return;
        StopWaiting();
        if (changed_) changed_();
    }

    // Until the next wait the connection is read by the passes alone: events
    // coming faster than passes wait in the socket, and wake nobody.
    void StopWaiting() {
        waiting_ = false;
        if (notifier_) notifier_->setEnabled(false);
        if (watchNotifier_) watchNotifier_->setEnabled(false);
    }

    // A round trip has read every event the server sent before its reply. Just
    // after one (the pass that follows a pointer query), reading the connection
    // again would find nothing new worth a system call; else it is read.
    int EventsQueued() {
        constexpr auto kFresh = std::chrono::milliseconds(5);
        if (std::chrono::steady_clock::now() - roundTrip_ < kFresh)
            return XEventsQueued(display_, QueuedAlready);
        return XPending(display_);
    }

    Rect RootRect() {
        TakeEvents();
        return rootRect_;
    }

    XImage* GrabShm(const Rect& r) {
        if (!shmImage_ || shmImage_->width != r.Width() || shmImage_->height != r.Height()) {
            ReleaseShm();
            if (!MakeShm(r.Width(), r.Height())) {
                useShm_ = false;  // the server cannot share memory with us: plain requests
                return nullptr;
            }
        }
        lastXError = 0;  // the request waits for its reply: errors are in by its return
        const Bool ok = XShmGetImage(display_, root_, shmImage_, r.left, r.top, AllPlanes);
        return ok && lastXError == 0 ? shmImage_ : nullptr;
    }

    bool MakeShm(int w, int h) {
        Visual* visual = DefaultVisual(display_, DefaultScreen(display_));
        const int depth = DefaultDepth(display_, DefaultScreen(display_));
        shmImage_ = XShmCreateImage(display_, visual, depth, ZPixmap, nullptr, &shm_, w, h);
        if (!shmImage_) return false;
        shm_.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(shmImage_->bytes_per_line) * h,
                            IPC_CREAT | 0600);
        if (shm_.shmid < 0) return ReleaseShm(), false;
        shm_.shmaddr = shmImage_->data = static_cast<char*>(shmat(shm_.shmid, nullptr, 0));
        shmctl(shm_.shmid, IPC_RMID, nullptr);  // freed once both sides detach
        if (shm_.shmaddr == reinterpret_cast<char*>(-1)) {
            shm_.shmaddr = shmImage_->data = nullptr;
            return ReleaseShm(), false;
        }
        shm_.readOnly = False;
        lastXError = 0;
        XShmAttach(display_, &shm_);
        XSync(display_, False);
        attached_ = lastXError == 0;
        if (!attached_) return ReleaseShm(), false;
        return true;
    }

    void ReleaseShm() {
        if (attached_) {
            XShmDetach(display_, &shm_);
            XSync(display_, False);
            attached_ = false;
        }
        if (shm_.shmaddr) shmdt(shm_.shmaddr);
        shm_ = {};
        if (shmImage_) {
            shmImage_->data = nullptr;
            XDestroyImage(shmImage_);
            shmImage_ = nullptr;
        }
    }

    XImage* GrabPlain(const Rect& r) {
        lastXError = 0;
        XImage* image =
            XGetImage(display_, root_, r.left, r.top, r.Width(), r.Height(), AllPlanes, ZPixmap);
        if (image && lastXError != 0) {
            XDestroyImage(image);
            image = nullptr;
        }
        return image;
    }

    static void CopyInto(XImage* shot, int dx, int dy, Bitmap& image) {
        const bool bgrx = shot->bits_per_pixel == 32 && shot->byte_order == LSBFirst &&
                          shot->red_mask == 0xff0000 && shot->green_mask == 0xff00 &&
                          shot->blue_mask == 0xff;
        if (bgrx) {
            CopyScreenRows(reinterpret_cast<const std::uint8_t*>(shot->data), shot->bytes_per_line,
                           shot->width, shot->height, image, dx, dy);
            return;
        }
        for (int y = 0; y < shot->height; ++y) {
            std::uint8_t* out = image.ScanLine(dy + y) + 3 * dx;
            for (int x = 0; x < shot->width; ++x) {
                const unsigned long p = XGetPixel(shot, x, y);
                out[3 * x + 0] = Channel(p, shot->blue_mask);
                out[3 * x + 1] = Channel(p, shot->green_mask);
                out[3 * x + 2] = Channel(p, shot->red_mask);
            }
        }
    }

    static std::uint8_t Channel(unsigned long pixel, unsigned long mask) {
        if (!mask) return 0;
        int shift = 0;
        while (!((mask >> shift) & 1)) ++shift;
        const unsigned long max = mask >> shift;
        return static_cast<std::uint8_t>(((pixel & mask) >> shift) * 255 / max);
    }

    Display* display_;
    Window root_;
    bool useShm_ = false;
    bool hasRandr_ = false;
    XImage* shmImage_ = nullptr;
    XShmSegmentInfo shm_{};
    bool attached_ = false;
    Rect rootRect_{};
    int randrEvent_ = 0;
    bool monitorsKnown_ = false;
    std::vector<Rect> monitors_;
    std::string problem_;
    Damage damage_ = 0;  // none where the server has no Damage extension
    int damageEvent_ = 0;
    int xiOpcode_ = -1;       // the XInput extension's, for its generic events
    bool rawMotion_ = false;  // raw motion events come
    bool hasFixes_ = false;   // cursor changes come
    int fixesEvent_ = 0;
    std::function<void()> changed_;                      // the receiver of change reports
    std::unique_ptr<QSocketNotifier> notifier_;          // the connection has something to read
    std::unique_ptr<PointerWatch> watch_;                // where the pointer is, asked ahead
    std::unique_ptr<QSocketNotifier> watchNotifier_;     // an answer came
    bool waiting_ = false;                               // for a change, to report it
    bool changeCame_ = false;                            // since the last ForgetChanges
    Point pointer_{-1, -1};                              // where the last query found the pointer
    Rect captured_{};                                    // the area of the last capture
    bool capturedStill_ = false;                         // nothing was drawn on it since
    unsigned long capturedSerial_ = 0;                   // the first request of the last capture
    std::chrono::steady_clock::time_point roundTrip_{};  // of the last pointer query
    bool pointerForPass_ = false;  // the last query's reading is the next pass's
};

}  // namespace

std::unique_ptr<ScreenServices> CreateX11ScreenServices(std::string* whyNot) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        if (whyNot) *whyNot = "cannot open the X display";
        return nullptr;
    }
    return std::make_unique<X11Screen>(display);
}

const ScreenBackend kX11Backend = {
    "x11",
    QtOnX11,
    [](const ScreenOptions&, std::string* whyNot) { return CreateX11ScreenServices(whyNot); },
};

}  // namespace vistrel
