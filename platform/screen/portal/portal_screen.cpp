// Screen services over the screen-cast portal and PipeWire. The portal
// conversation runs on the GUI thread's event loop; frames and the pointer come
// from PipeWire's thread. A capture copies from the newest frame of each
// monitor; what no monitor covers stays black.
#include "platform/screen/portal/portal_screen.h"

#include <QDBusConnection>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#ifdef VISTREL_CURSOR_SESSIONS
#include "platform/screen/portal/cursor_session.h"
#endif
#include "platform/screen/one_pixel.h"
#include "platform/screen/portal/pipewire_stream.h"
#include "platform/screen/portal/portal_session.h"
#include "platform/window_system.h"
#ifdef VISTREL_XDG_FOREIGN
#include "platform/screen/portal/portal_wayland_parent.h"
#endif

namespace vistrel {
namespace {

const char* const kStarting = "Waiting for the desktop to share the screen.";
const char* const kFirstFrame = "Waiting for the first picture of the screen.";
const char* const kNoPicture = "The desktop has sent no picture yet.";
// How long sharing may run without a picture before the view says so.
constexpr std::chrono::seconds kPictureDue{5};
const char* const kNoPortal = "This desktop offers no screen sharing (no screen-cast portal).";
const char* const kDeclined =
    "Screen sharing was declined; activate this window to be asked again.";
const char* const kFailed = "The desktop could not share the screen.";
const char* const kStopped = "The desktop stopped sharing the screen.";
const char* const kNoPointer = "This desktop does not tell programs where the pointer is.";

// The program's window as the portal names a dialog's parent: "x11:" and the
// window's id in hex on X11 (XWayland included), "wayland:" and the handle the
// compositor gave it through xdg-foreign on Wayland; nothing elsewhere. The window
// with the focus, or else the first one shown, followed to the window it
// belongs to (the main window for the About dialog).
std::string ParentWindowHandle() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return {};
    QWindow* window = QGuiApplication::focusWindow();
    if (!window)
        for (QWindow* w : QGuiApplication::topLevelWindows())
            if (w->isVisible() && w->handle()) {
                window = w;
                break;
            }
    while (window && window->transientParent()) window = window->transientParent();
    if (!window || !window->handle()) return {};
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        return "x11:" + QString::number(window->winId(), 16).toStdString();
#ifdef VISTREL_XDG_FOREIGN
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return ExportWaylandParent(window);
#endif
    return {};
}

class PortalScreenImpl final : public PortalScreen {
  public:
    explicit PortalScreenImpl(PortalOptions options)
        : token_(std::move(options.restoreToken)), tokenChanged_(std::move(options.tokenChanged)) {
        if (options.followActivation)
            if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
                activation_ = QObject::connect(app, &QGuiApplication::applicationStateChanged,
                                               [this](Qt::ApplicationState s) {
                                                   WindowActivation(s == Qt::ApplicationActive);
                                               });
        Begin();
    }

    ~PortalScreenImpl() override {
        QObject::disconnect(activation_);
        EndCast();
    }

    const char* Name() const override { return "portal"; }

    // Passes run when a stream delivers a picture or the pointer, or the cast's
    // state changes; nothing is polled.
    bool SetChangeReceiver(std::function<void()> changed) override {
        changed_ = std::move(changed);
        if (!changed_) resting_ = false;
        return true;
    }

    void ForgetChanges() override {
        resting_ = false;
        seenBuffers_ = takenBuffers_;
        seenStates_ = stateChanges_;
        seenMoves_ = CursorSessionMoves();
    }

    bool WaitForChange() override {
        if (!changed_ || ChangeCame()) return false;
        resting_ = true;
        // A buffer that came between the look and the wait found nobody resting.
        return !(ChangeCame() && resting_.exchange(false));
    }
    std::string Problem() const override { return problem_; }
    State CurrentState() const override { return state_; }
    std::string RestoreToken() const override { return token_; }

    void WindowActivation(bool active) override {
        if (!active) {
            // Only a failure already known when the window lost the focus is asked
            // about again: the desktop's dialog takes the focus too.
            armed_ = Failure();
            return;
        }
        if (armed_) {
            armed_ = false;
            AskAgain();
        }
    }

    Counts BufferCounts() const override {
        Counts c;
        for (const Monitor& m : monitors_) {
            const PipeWireStream::Latest l = m.stream->Newest();
            c.frames += l.frames;
            c.cursorOnly += l.cursorOnly;
        }
        return c;
    }

    void AskAgain() override {
        if (!Failure()) return;
        EndCast();
        Begin();
        StateChanged();
    }

    Point CursorPos() override {
        Update();
        return pointer_;
    }

    std::vector<Rect> Displays() override {
        Update();
        std::vector<Rect> result;
        for (const Monitor& m : monitors_)
            if (!m.area.Empty()) result.push_back(m.area);
        if (!result.empty()) return result;
        // Before the first picture: the window system's idea of the screens.
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            const QScreen* primary = QGuiApplication::primaryScreen();
            if (primary) result.push_back(ToRect(primary->geometry()));
            for (const QScreen* s : QGuiApplication::screens())
                if (s != primary) result.push_back(ToRect(s->geometry()));
        }
        if (result.empty()) result.push_back({0, 0, 1, 1});
        return result;
    }

    std::uint32_t PixelColour(Point p) override {
        return CapturedPixelColour(p, pixel_,
                                   [this](const Rect& r, Bitmap& b) { return CaptureInto(r, b); });
    }

    bool Capture(const Rect& area, Bitmap& image) override {
        if (!CaptureInto(area, image)) return false;
        lastArea_ = area;
        lastSerials_.clear();
        for (const Monitor& m : monitors_) lastSerials_.push_back(m.frameSerial);
        return true;
    }

    // No stream has sent a new picture since the last capture of this area.
    bool Unchanged(const Rect& area) override {
        Update();
        if (state_ != State::Running || !(area == lastArea_) ||
            lastSerials_.size() != monitors_.size())
            return false;
        for (std::size_t i = 0; i < monitors_.size(); ++i)
            if (monitors_[i].frameSerial != lastSerials_[i]) return false;
        return true;
    }

  private:
    bool CaptureInto(const Rect& area, Bitmap& image) {
        image.SetPixelFormat(PixelFormat::Bgr24);
        image.SetSize(area.Width(), area.Height());
        image.Clear();  // what no monitor covers stays black
        Update();
        if (state_ != State::Running) {
            problem_ = MessageFor(state_);
            return false;
        }
        bool anyFrame = false;
        for (const Monitor& m : monitors_) {
            if (!m.frame) continue;
            anyFrame = true;
            const Rect part = area.Intersected(m.area);
            if (!part.Empty()) CopyPart(*m.frame, m.area, part, area, image);
        }
        if (!anyFrame) {
            // A desktop may share and then send nothing (KWin has been seen to):
            // after a while the view says so instead of waiting on.
            if (std::chrono::steady_clock::now() - runningSince_ < kPictureDue) {
                problem_ = kFirstFrame;
            } else {
                problem_ = kNoPicture;
                Say("the desktop has sent no picture yet, " + std::to_string(kPictureDue.count()) +
                    " s after it began sharing");
            }
            return false;
        }
        problem_ = cursorMetadata_ || FollowingCursorSessions() ? "" : kNoPointer;
        return true;
    }

    struct Monitor {
        PortalSession::Stream info;
        std::unique_ptr<PipeWireStream> stream;
        std::shared_ptr<const VideoFrame> frame;
        std::uint64_t frameSerial = 0;  // pictures the stream has sent so far
        Rect area{};  // the portal's, or the frame's size at the stream's position
    };

    static Rect ToRect(const QRect& r) {
        return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    }

    bool Failure() const { return state_ != State::Starting && state_ != State::Running; }

    static const char* MessageFor(State s) {
        switch (s) {
            case State::Starting:
                return kStarting;
            case State::NoPortal:
                return kNoPortal;
            case State::Declined:
                return kDeclined;
            case State::Stopped:
                return kStopped;
            case State::Failed:
                return kFailed;
            case State::Running:
                break;
        }
        return "";
    }

    void Begin() {
        retired_.reset();
        state_ = State::Starting;
        session_ = std::make_unique<PortalSession>(
            QDBusConnection::sessionBus(),
            [this](PortalSession::Result r) { OnSession(std::move(r)); }, ParentWindowHandle,
            [this] { return OpenCursorSessions(); });
        session_->Begin(token_);
    }

    void OnSession(PortalSession::Result r) {
        StateChanged();
        switch (r.outcome) {
            case PortalSession::Outcome::Started:
                StartStreams(std::move(r));
                return;
            case PortalSession::Outcome::NoPortal:
                Fail(State::NoPortal, r.detail);
                return;
            case PortalSession::Outcome::Declined:
                Fail(State::Declined, r.detail);
                return;
            case PortalSession::Outcome::Failed:
                Fail(State::Failed, r.detail);
                return;
            case PortalSession::Outcome::Closed:
                Fail(State::Stopped, r.detail);
                return;
        }
    }

    // One line on standard error for each state the view shows, said once.
    void Say(const std::string& line) {
        if (line == said_) return;
        said_ = line;
        std::fprintf(stderr, "tavorix: screen cast: %s\n", line.c_str());
    }

    static std::string LineFor(State s, const std::string& detail) {
        switch (s) {
            case State::NoPortal:
                return "no screen-cast portal on the session bus (" + detail + ")";
            case State::Declined:
                return "sharing was declined or cancelled";
            case State::Failed:
                return "the desktop could not start sharing the screen (" + detail + ")";
            case State::Stopped:
                return "the desktop stopped sharing the screen (" + detail + ")";
            case State::Starting:
            case State::Running:
                break;
        }
        return detail;
    }

    // May be called from the session's own callbacks: the session is ended at
    // once but deleted only at the next start or with the backend.
    void Fail(State s, const std::string& detail) {
        state_ = s;
        problem_ = MessageFor(s);
        Say(LineFor(s, detail));
        DropStreams();
        if (session_) {
            session_->End();
            retired_ = std::move(session_);
        }
    }

    void StartStreams(PortalSession::Result r) {
        if (!r.restoreToken.empty() && r.restoreToken != token_) {
            token_ = r.restoreToken;
            if (tokenChanged_) tokenChanged_(token_);
        }
        std::string whyNot;
        connection_ = PipeWireConnection::Open(r.fd, &whyNot);
        if (!connection_) {
            Fail(State::Failed, whyNot);
            return;
        }
        cursorMetadata_ = r.cursorMetadata;
        for (const PortalSession::Stream& s : r.streams) {
            Monitor m;
            m.info = s;
            m.area = s.hasArea ? s.area : Rect{};
            m.stream = std::make_unique<PipeWireStream>(*connection_, s.node, [this] { Wake(); });
            monitors_.push_back(std::move(m));
        }
        state_ = State::Running;
        runningSince_ = std::chrono::steady_clock::now();
        said_.clear();
        problem_.clear();
        havePointer_ = false;
    }

    // Takes what the streams delivered since the last call.
    void Update() {
        if (state_ != State::Running) return;
        std::uint64_t bestSerial = pointerSerial_;
        const Monitor* pointerOn = nullptr;
        PipeWireStream::Latest pointerLatest;
        std::uint64_t buffers = 0;
        for (Monitor& m : monitors_) {
            PipeWireStream::Latest l = m.stream->Newest();
            if (l.stopped) {
                Fail(State::Stopped, "a stream ended");
                return;
            }
            buffers += l.frames + l.cursorOnly;
            m.frame = l.frame;
            m.frameSerial = l.frames;
            if (m.frame && !m.info.hasArea) {
                // Without the portal's placement, monitors follow each other left to right.
                int left = 0;
                for (const Monitor& other : monitors_) {
                    if (&other == &m) break;
                    left = std::max(left, other.area.right);
                }
                m.area = {left, 0, left + m.frame->width, m.frame->height};
            }
            if (l.cursorKnown && l.cursorSerial > bestSerial) {
                bestSerial = l.cursorSerial;
                pointerOn = &m;
                pointerLatest = l;
            }
        }
        takenBuffers_ = buffers;
        if (pointerOn && pointerOn->frame && !pointerOn->area.Empty()) {
            // Cursor positions are in the stream's pixels; the desktop may scale them.
            const Rect& a = pointerOn->area;
            const VideoFrame& f = *pointerOn->frame;
            pointer_ = {a.left + Scale(pointerLatest.cursorX, a.Width(), f.width),
                        a.top + Scale(pointerLatest.cursorY, a.Height(), f.height)};
            pointerSerial_ = bestSerial;
            havePointer_ = true;
        } else if (PointerFromCursorSessions()) {
            havePointer_ = true;
        } else if (!havePointer_) {
            // Until the desktop reports it: the middle of the first monitor.
            for (const Monitor& m : monitors_)
                if (!m.area.Empty()) {
                    pointer_ = {(m.area.left + m.area.right) / 2, (m.area.top + m.area.bottom) / 2};
                    break;
                }
        }
    }

    // Without cursor metadata, the compositor's cursor sessions tell where the
    // pointer is, where it offers them; a move wakes a resting window as a
    // buffer does. Opened when the portal's offer is known, before the
    // sources are chosen: true when they follow the pointer.
    bool OpenCursorSessions() {
#ifdef VISTREL_CURSOR_SESSIONS
        std::string whyNot;
        cursorSessions_ = CursorSessions::Open([this] { Wake(); }, &whyNot);
        if (!cursorSessions_)
            std::fprintf(stderr, "tavorix: screen cast: the pointer is not followed (%s)\n",
                         whyNot.c_str());
#endif
        return FollowingCursorSessions();
    }

    bool FollowingCursorSessions() const {
#ifdef VISTREL_CURSOR_SESSIONS
        return cursorSessions_ && cursorSessions_->Working();
#else
        return false;
#endif
    }

    bool PointerFromCursorSessions() {
#ifdef VISTREL_CURSOR_SESSIONS
        if (!cursorSessions_) return false;
        std::vector<Rect> areas;
        for (const Monitor& m : monitors_) areas.push_back(m.area);
        const std::optional<Point> p = cursorSessions_->Pointer(areas);
        if (!p) return false;
        pointer_ = *p;
        return true;
#else
        return false;
#endif
    }

    std::uint64_t CursorSessionMoves() const {
#ifdef VISTREL_CURSOR_SESSIONS
        if (cursorSessions_) return cursorSessions_->Serial();
#endif
        return 0;
    }

    static int Scale(int v, int to, int from) {
        if (from <= 0 || to == from) return v;
        return static_cast<int>(static_cast<long long>(v) * to / from);
    }

    // Copies `part` (desktop coordinates, within both) from a monitor's frame.
    static void CopyPart(const VideoFrame& f, const Rect& monitor, const Rect& part,
                         const Rect& area, Bitmap& image) {
        const bool oneToOne = f.width == monitor.Width() && f.height == monitor.Height();
        const bool bgr = f.layout == VideoFrame::Layout::BGRx;
        for (int y = part.top; y < part.bottom; ++y) {
            const int fy =
                oneToOne ? y - monitor.top : Scale(y - monitor.top, f.height, monitor.Height());
            if (fy < 0 || fy >= f.height) continue;
            const std::uint8_t* row = f.pixels.data() + static_cast<std::size_t>(fy) * f.stride;
            std::uint8_t* out = image.ScanLine(y - area.top) + 3 * (part.left - area.left);
            for (int x = part.left; x < part.right; ++x, out += 3) {
                const int fx =
                    oneToOne ? x - monitor.left : Scale(x - monitor.left, f.width, monitor.Width());
                if (fx < 0 || fx >= f.width) continue;
                const std::uint8_t* in = row + 4 * fx;
                if (bgr) {
                    out[0] = in[0], out[1] = in[1], out[2] = in[2];
                } else {
                    out[0] = in[2], out[1] = in[1], out[2] = in[0];
                }
            }
        }
    }

    // From any thread: a window resting until the next change is told of it.
    void Wake() {
        if (resting_.exchange(false))
            QMetaObject::invokeMethod(
                &wakeContext_,
                [this] {
                    if (changed_) changed_();
                },
                Qt::QueuedConnection);
    }

    void StateChanged() {
        ++stateChanges_;
        Wake();
    }

    // Since the last pass: a buffer from a stream, or a state of the cast.
    bool ChangeCame() const {
        if (stateChanges_ != seenStates_ || CursorSessionMoves() != seenMoves_) return true;
        const Counts c = BufferCounts();
        return state_ == State::Running && c.frames + c.cursorOnly != seenBuffers_;
    }

    void DropStreams() {
        lastSerials_.clear();
        for (Monitor& m : monitors_) m.frame.reset();
        monitors_.clear();  // streams before their connection
        connection_.reset();
#ifdef VISTREL_CURSOR_SESSIONS
        cursorSessions_.reset();
#endif
        seenMoves_ = 0;
    }

    void EndCast() {
        DropStreams();
        session_.reset();  // closes the portal's session
        retired_.reset();
    }

    QObject wakeContext_;  // the GUI thread's, for Wake; gone last
    std::string token_;
    std::function<void(const std::string&)> tokenChanged_;
    QMetaObject::Connection activation_;
    State state_ = State::Starting;
    bool armed_ = false;
    std::string problem_ = kStarting;
    std::string said_;  // the last line on standard error
    std::chrono::steady_clock::time_point runningSince_;
    std::unique_ptr<PortalSession> session_;
    std::unique_ptr<PortalSession> retired_;  // ended, to be deleted outside its callbacks
    std::unique_ptr<PipeWireConnection> connection_;
    std::vector<Monitor> monitors_;
    bool cursorMetadata_ = false;
    bool havePointer_ = false;
    Point pointer_{0, 0};
    std::uint64_t pointerSerial_ = 0;
    Bitmap pixel_;
    Rect lastArea_{};
    std::vector<std::uint64_t> lastSerials_;          // each monitor's, at the last capture
    std::function<void()> changed_;                   // the receiver of change reports
    std::atomic<bool> resting_{false};                // a window waits for the next change
    std::uint64_t stateChanges_ = 0;                  // of the cast: started, failed, asked again
    std::uint64_t takenBuffers_ = 0;                  // by the last Update, over all streams
    std::uint64_t seenBuffers_ = 0, seenStates_ = 0;  // at the last ForgetChanges
    std::uint64_t seenMoves_ = 0;                     // of the cursor sessions, likewise
#ifdef VISTREL_CURSOR_SESSIONS
    std::unique_ptr<CursorSessions> cursorSessions_;
#endif
};

}  // namespace

std::unique_ptr<PortalScreen> CreatePortalScreenServices(PortalOptions options) {
    return std::make_unique<PortalScreenImpl>(std::move(options));
}

const ScreenBackend kPortalBackend = {
    "portal",
    // On Wayland neither X11 (even through XWayland) nor Qt can read the desktop.
    InWaylandSession,
    [](const ScreenOptions& options, std::string*) -> std::unique_ptr<ScreenServices> {
        PortalOptions portal;
        portal.restoreToken = options.restoreToken;
        portal.tokenChanged = options.restoreTokenChanged;
        return CreatePortalScreenServices(std::move(portal));
    },
};

}  // namespace vistrel
