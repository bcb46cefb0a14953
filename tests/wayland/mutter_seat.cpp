/*
 * Drives mutter directly over the session bus: Start creates a remote-desktop session, a
 * screen-cast session tied to it by id, and a monitor recording with the pointer hidden. It then
 * starts the remote session, waits for mutter to announce the PipeWire node, and opens its own
 * stream on that node. MovePointer and Click send input through the remote session's path. Screen
 * turns the newest frame into 24-bit BGR, and Area and ChangedArea read that picture. The
 * destructor drops the stream before its connection, then stops the remote session.
 */
#include "tests/wayland/mutter_seat.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QVariantMap>

#include <cstdlib>
#include <cstring>

#include "platform/screen/portal/pipewire_stream.h"
#include "tests/support/pattern.h"
#include "tests/wayland/event_wait.h"

namespace vistrel::wayland {
namespace {

const QString kMutterRemote = QStringLiteral("org.gnome.Mutter.RemoteDesktop");
const QString kMutterCast = QStringLiteral("org.gnome.Mutter.ScreenCast");
constexpr int kLeftButton = 0x110;  // BTN_LEFT, linux/input-event-codes.h

QDBusMessage Call(QDBusConnection& bus, const QString& service, const QString& path,
                  const QString& interface, const QString& method, const QList<QVariant>& args) {
    QDBusMessage m = QDBusMessage::createMethodCall(service, path, interface, method);
    m.setArguments(args);
    // Blocks for up to 10000 ms; a failure comes back as an ErrorMessage reply, which Start checks
    // by type after most calls.
    return bus.call(m, QDBus::Block, 10000);
}

// A connection to the session's PipeWire, as a portal would hand it over.
int PipeWireSocket() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime) return -1;
    const std::string path = std::string(runtime) + "/pipewire-0";
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The >= leaves room for the terminating NUL copied below; every failure path returns -1, and
    // the descriptor is closed when connect fails.
    if (path.size() >= sizeof address.sun_path) return -1;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

MutterSeat::MutterSeat() : bus_(QDBusConnection::sessionBus()) {}

MutterSeat::~MutterSeat() {
    // The stream goes before the connection it was built on, and Stop is sent only if
    // CreateSession gave a path.
    stream_.reset();
    connection_.reset();
    if (!remotePath_.isEmpty())
        Call(bus_, kMutterRemote, remotePath_, kMutterRemote + QStringLiteral(".Session"),
             QStringLiteral("Stop"), {});
}

bool MutterSeat::Fail(const std::string& why) {
    problem_ = why;
    return false;
}

bool MutterSeat::Start() {
    QDBusMessage r = Call(bus_, kMutterRemote, QStringLiteral("/org/gnome/Mutter/RemoteDesktop"),
                          kMutterRemote, QStringLiteral("CreateSession"), {});
    if (r.type() == QDBusMessage::ErrorMessage) return Fail(r.errorMessage().toStdString());
    remotePath_ = r.arguments().value(0).value<QDBusObjectPath>().path();
    r = Call(bus_, kMutterRemote, remotePath_, QStringLiteral("org.freedesktop.DBus.Properties"),
             QStringLiteral("Get"),
             {kMutterRemote + QStringLiteral(".Session"), QStringLiteral("SessionId")});
    // SessionId is read through the Properties interface; a failed or missing reply yields an
    // empty string, which ends the start here.
    const QString id = r.arguments().value(0).value<QDBusVariant>().variant().toString();
    if (id.isEmpty()) return Fail("no remote-desktop session id");

    QVariantMap options;
    // The stream path recorded below is what MovePointer later passes along with its coordinates.
    options.insert(QStringLiteral("remote-desktop-session-id"), id);
    r = Call(bus_, kMutterCast, QStringLiteral("/org/gnome/Mutter/ScreenCast"), kMutterCast,
             QStringLiteral("CreateSession"), {options});
    if (r.type() == QDBusMessage::ErrorMessage) return Fail(r.errorMessage().toStdString());
    const QString castPath = r.arguments().value(0).value<QDBusObjectPath>().path();
    QVariantMap record;
    record.insert(QStringLiteral("cursor-mode"), QVariant::fromValue<uint>(0));  // hidden
    r = Call(bus_, kMutterCast, castPath, kMutterCast + QStringLiteral(".Session"),
             QStringLiteral("RecordMonitor"), {QString(), record});
    if (r.type() == QDBusMessage::ErrorMessage) return Fail(r.errorMessage().toStdString());
    streamPath_ = r.arguments().value(0).value<QDBusObjectPath>().path();
    // Connected before the remote session starts, since the node is announced after Start;
    // OnStreamAdded sets nodeKnown_, which the wait below polls while WaitFor keeps the event loop
    // running.
    bus_.connect(kMutterCast, streamPath_, kMutterCast + QStringLiteral(".Stream"),
                 QStringLiteral("PipeWireStreamAdded"), this, SLOT(OnStreamAdded(uint)));
    r = Call(bus_, kMutterRemote, remotePath_, kMutterRemote + QStringLiteral(".Session"),
             QStringLiteral("Start"), {});
    if (r.type() == QDBusMessage::ErrorMessage) return Fail(r.errorMessage().toStdString());
    if (!WaitFor([this] { return nodeKnown_; }))
        return Fail(NeverCame("mutter's announcement of the stream"));

    std::string whyNot;
    // PipeWireSocket's -1 on failure goes straight to Open; a null connection ends Start with
    // Open's reason.
    connection_ = PipeWireConnection::Open(PipeWireSocket(), &whyNot);
    if (!connection_) return Fail("PipeWire: " + whyNot);
    stream_ = std::make_unique<PipeWireStream>(*connection_, node_);
    // Screen waits for the first frame, so a zero width means none came within the wait.
    if (Screen().Width() == 0) return Fail(NeverCame("a picture from mutter's stream"));
    return true;
}

void MutterSeat::OnStreamAdded(uint node) {
    node_ = node;
    nodeKnown_ = true;
}

void MutterSeat::MovePointer(double x, double y) {
    Call(bus_, kMutterRemote, remotePath_, kMutterRemote + QStringLiteral(".Session"),
         QStringLiteral("NotifyPointerMotionAbsolute"), {streamPath_, x, y});
}

void MutterSeat::Click() {
    // Press, then release, each as its own blocking call.
    for (bool pressed : {true, false})
        Call(bus_, kMutterRemote, remotePath_, kMutterRemote + QStringLiteral(".Session"),
             QStringLiteral("NotifyPointerButton"), {kLeftButton, pressed});
}

Bitmap MutterSeat::Screen() {
    Bitmap out;
    if (!stream_) return out;
    std::shared_ptr<const VideoFrame> f;
    WaitFor([&] {
        f = stream_->Newest().frame;
        return f != nullptr;
    });
    if (!f) return out;
    out.SetPixelFormat(PixelFormat::Bgr24);
    out.SetSize(f->width, f->height);
    // Each source pixel is 4 bytes; BGRx keeps bytes 0 to 2 in order, and any other layout swaps
    // bytes 0 and 2 so the output is B, G, R. Rows are stepped by stride, not by width times 4.
    const bool bgr = f->layout == VideoFrame::Layout::BGRx;
    for (int y = 0; y < f->height; ++y) {
        const std::uint8_t* in = f->pixels.data() + static_cast<std::size_t>(y) * f->stride;
        std::uint8_t* o = out.ScanLine(y);
        for (int x = 0; x < f->width; ++x, in += 4, o += 3) {
            o[0] = bgr ? in[0] : in[2];
            o[1] = in[1];
            o[2] = bgr ? in[2] : in[0];
        }
    }
    return out;
}

Bitmap MutterSeat::Area(const Rect& area) {
    const Bitmap screen = Screen();
    Bitmap out(area.Width(), area.Height());
    for (int y = 0; y < area.Height(); ++y)
        for (int x = 0; x < area.Width(); ++x) {
            const int sx = area.left + x, sy = area.top + y;
            const bool inside = sx >= 0 && sy >= 0 && sx < screen.Width() && sy < screen.Height();
            testing::SetRgb(out, x, y, inside ? testing::Rgb(screen, sx, sy) : 0);
        }
    return out;
}

Rect ChangedArea(const Bitmap& screen, const Rect& except) {
    Rect box{0, 0, 0, 0};
    bool any = false;
    for (int y = 0; y < screen.Height(); ++y)
        for (int x = 0; x < screen.Width(); ++x) {
            if (except.Contains({x, y})) continue;
            if (testing::Rgb(screen, x, y) == testing::PatternRgb(x, y)) continue;
            // The box is right- and bottom-exclusive, and the first differing pixel seeds it so
            // that the {0,0,0,0} start cannot pull it to the origin. For example, differences at
            // (9,3) and then (5,7) give {9,3,10,4}, then {5,3,10,8}.
            if (!any) box = {x, y, x + 1, y + 1};
            any = true;
            box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
                   std::max(box.bottom, y + 1)};
        }
    return box;
}

}  // namespace vistrel::wayland
