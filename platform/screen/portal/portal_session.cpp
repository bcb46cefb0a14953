// The screen-cast portal conversation: CreateSession, SelectSources (monitors,
// several, the pointer as metadata where offered, else drawn into the picture
// where that is offered, the choice kept by the desktop), Start (with the
// program's window as the dialog's parent), then OpenPipeWireRemote. Each request answers through a
// Response signal on its own object, which is subscribed before the call.
#include "platform/screen/portal/portal_session.h"

#include <fcntl.h>
#include <unistd.h>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>
#include <QDBusVariant>

namespace vistrel {
namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kScreenCast = QStringLiteral("org.freedesktop.portal.ScreenCast");
const QString kRequest = QStringLiteral("org.freedesktop.portal.Request");
const QString kSession = QStringLiteral("org.freedesktop.portal.Session");

constexpr std::uint32_t kMonitor = 1;
constexpr std::uint32_t kCursorHidden = 1;
constexpr std::uint32_t kCursorEmbedded = 2;
constexpr std::uint32_t kCursorMetadata = 4;

// The pointer as metadata where offered: its position is what the view follows.
// Else hidden where it is followed another way, as it is with metadata; else
// drawn into the picture, so the view at least shows it; else hidden.
std::uint32_t CursorMode(std::uint32_t offered, const std::function<bool()>& followed) {
    if (offered & kCursorMetadata) return kCursorMetadata;
    if ((offered & kCursorHidden) && followed && followed()) return kCursorHidden;
    if (offered & kCursorEmbedded) return kCursorEmbedded;
    return kCursorHidden;
}
constexpr std::uint32_t kPersistUntilRevoked = 2;

// A pair of integers, as the portal sends "position" and "size".
bool ReadPair(const QVariant& value, int& a, int& b) {
    if (!value.canConvert<QDBusArgument>()) return false;
    const QDBusArgument arg = value.value<QDBusArgument>();
    if (arg.currentType() != QDBusArgument::StructureType) return false;
    arg.beginStructure();
    arg >> a >> b;
    arg.endStructure();
    return true;
}

std::vector<PortalSession::Stream> ReadStreams(const QVariant& value) {
    std::vector<PortalSession::Stream> streams;
    if (!value.canConvert<QDBusArgument>()) return streams;
    const QDBusArgument arg = value.value<QDBusArgument>();
    if (arg.currentType() != QDBusArgument::ArrayType) return streams;
    arg.beginArray();
    while (!arg.atEnd()) {
        uint node = 0;
        QVariantMap properties;
        arg.beginStructure();
        arg >> node >> properties;
        arg.endStructure();
        PortalSession::Stream s;
        s.node = node;
        int x = 0, y = 0, w = 0, h = 0;
        const bool placed = ReadPair(properties.value(QStringLiteral("position")), x, y);
        if (ReadPair(properties.value(QStringLiteral("size")), w, h) && w > 0 && h > 0) {
            s.hasArea = true;
            s.area = placed ? Rect{x, y, x + w, y + h} : Rect{0, 0, w, h};
        }
        streams.push_back(s);
    }
    arg.endArray();
    return streams;
}

}  // namespace

PortalSession::PortalSession(QDBusConnection bus, Callback done, ParentWindow parent,
                             PointerFollowed pointerFollowed)
    : bus_(std::move(bus)),
      done_(std::move(done)),
      parent_(std::move(parent)),
      pointerFollowed_(std::move(pointerFollowed)) {}

PortalSession::~PortalSession() {
    StopListening();
    // Waited for, briefly: at exit the message must leave before the connection.
    CloseSession(QDBus::Block);
}

void PortalSession::End() {
    done_ = nullptr;
    StopListening();
    CloseSession(QDBus::NoBlock);
}

void PortalSession::CloseSession(QDBus::CallMode mode) {
    if (sessionPath_.isEmpty()) return;
    bus_.disconnect(kService, sessionPath_, kSession, QStringLiteral("Closed"), this,
                    SLOT(OnClosed(QVariantMap)));
    bus_.call(
        QDBusMessage::createMethodCall(kService, sessionPath_, kSession, QStringLiteral("Close")),
        mode, 1000);
    sessionPath_.clear();
}

QString PortalSession::NewToken() {
    static int counter = 0;
    return QStringLiteral("vistrel_%1_%2").arg(getpid()).arg(++counter);
}

void PortalSession::Begin(const std::string& restoreToken) {
    restoreToken_ = restoreToken;
    if (!bus_.isConnected()) {
        Finish({Outcome::NoPortal, "no session bus", {}, {}, false, -1});
        return;
    }
    QDBusMessage get = QDBusMessage::createMethodCall(
        kService, kPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << kScreenCast << QStringLiteral("AvailableCursorModes");
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(get, 10000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *w;
        if (reply.isError()) {
            Finish({Outcome::NoPortal, reply.error().message().toStdString(), {}, {}, false, -1});
            return;
        }
        cursorModes_ = reply.value().variant().toUInt();
        QVariantMap options;
        options.insert(QStringLiteral("session_handle_token"), NewToken());
        step_ = Step::CreateSession;
        Request(QStringLiteral("CreateSession"), {}, options);
    });
}

void PortalSession::Request(const QString& method, const QList<QVariant>& leading,
                            QVariantMap options) {
    const QString token = NewToken();
    options.insert(QStringLiteral("handle_token"), token);
    // The request's object is known before the call, so its answer cannot be missed.
    QString sender = bus_.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    const QString predicted =
        QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
    ListenTo(predicted);

    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kScreenCast, method);
    QList<QVariant> arguments = leading;
    arguments << options;
    call.setArguments(arguments);
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, 10000), this);
    connect(
        watcher, &QDBusPendingCallWatcher::finished, this,
        [this, predicted](QDBusPendingCallWatcher* w) {
            w->deleteLater();
            const QDBusPendingReply<QDBusObjectPath> reply = *w;
            if (reply.isError()) {
                Finish({Outcome::Failed, reply.error().message().toStdString(), {}, {}, false, -1});
                return;
            }
            // Older portals put the request elsewhere: follow where it really is. The
            // answer may have come before this reply, and the next request be under
            // way: then there is nothing to follow.
            if (requestPath_ == predicted && reply.value().path() != predicted)
                ListenTo(reply.value().path());
        });
}

void PortalSession::ListenTo(const QString& requestPath) {
    if (!requestPath_.isEmpty())
        bus_.disconnect(kService, requestPath_, kRequest, QStringLiteral("Response"), this,
                        SLOT(OnResponse(uint, QVariantMap)));
    requestPath_ = requestPath;
    bus_.connect(kService, requestPath_, kRequest, QStringLiteral("Response"), this,
                 SLOT(OnResponse(uint, QVariantMap)));
}

void PortalSession::StopListening() {
    if (requestPath_.isEmpty()) return;
    bus_.disconnect(kService, requestPath_, kRequest, QStringLiteral("Response"), this,
                    SLOT(OnResponse(uint, QVariantMap)));
    if (step_ != Step::Done && step_ != Step::Idle && !finished_)  // still open: withdraw it
        bus_.call(QDBusMessage::createMethodCall(kService, requestPath_, kRequest,
                                                 QStringLiteral("Close")),
                  QDBus::NoBlock);
    requestPath_.clear();
}

void PortalSession::OnResponse(uint response, const QVariantMap& results) {
    const Step step = step_;
    step_ = Step::Done;  // the request is answered: nothing to withdraw
    StopListening();
    // 1: the user declined or cancelled; 2: the desktop failed (or ended the
    // request some other way).
    if (response == 1) {
        Finish({Outcome::Declined, "the user declined or cancelled", {}, {}, false, -1});
        return;
    }
    if (response != 0) {
        const std::string method = step == Step::Start           ? "Start"
                                   : step == Step::SelectSources ? "SelectSources"
                                                                 : "CreateSession";
        Finish({Outcome::Failed,
                method + " failed, response " + std::to_string(response),
                {},
                {},
                false,
                -1});
        return;
    }
    switch (step) {
        case Step::CreateSession: {
            sessionPath_ = results.value(QStringLiteral("session_handle")).toString();
            if (sessionPath_.isEmpty()) {
                Finish({Outcome::Failed, "the portal gave no session", {}, {}, false, -1});
                return;
            }
            bus_.connect(kService, sessionPath_, kSession, QStringLiteral("Closed"), this,
                         SLOT(OnClosed(QVariantMap)));
            SelectSources();
            break;
        }
        case Step::SelectSources:
            StartCast();
            break;
        case Step::Start: {
            Result result;
            result.outcome = Outcome::Started;
            result.streams = ReadStreams(results.value(QStringLiteral("streams")));
            result.restoreToken =
                results.value(QStringLiteral("restore_token")).toString().toStdString();
            result.cursorMetadata = cursorMetadata_;
            if (result.streams.empty()) {
                Finish({Outcome::Failed, "the desktop shared no monitor", {}, {}, false, -1});
                return;
            }
            OpenRemote(std::move(result));
            break;
        }
        default:
            break;
    }
}

void PortalSession::SelectSources() {
    const std::uint32_t cursorMode = CursorMode(cursorModes_, pointerFollowed_);
    cursorMetadata_ = cursorMode == kCursorMetadata;
    QVariantMap options;
    options.insert(QStringLiteral("types"), QVariant::fromValue<uint>(kMonitor));
    options.insert(QStringLiteral("multiple"), true);
    options.insert(QStringLiteral("cursor_mode"), QVariant::fromValue<uint>(cursorMode));
    options.insert(QStringLiteral("persist_mode"), QVariant::fromValue<uint>(kPersistUntilRevoked));
    if (!restoreToken_.empty())
        options.insert(QStringLiteral("restore_token"), QString::fromStdString(restoreToken_));
    step_ = Step::SelectSources;
    Request(QStringLiteral("SelectSources"), {QVariant::fromValue(QDBusObjectPath(sessionPath_))},
            options);
}

void PortalSession::StartCast() {
    step_ = Step::Start;
    // The desktop ties its dialog to this window: "x11:XID" or "wayland:HANDLE";
    // empty when there is none to name.
    const QString parent = parent_ ? QString::fromStdString(parent_()) : QString();
    Request(QStringLiteral("Start"), {QVariant::fromValue(QDBusObjectPath(sessionPath_)), parent},
            {});
}

void PortalSession::OpenRemote(Result result) {
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kScreenCast,
                                                       QStringLiteral("OpenPipeWireRemote"));
    call << QVariant::fromValue(QDBusObjectPath(sessionPath_)) << QVariantMap();
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, 10000), this);
    connect(
        watcher, &QDBusPendingCallWatcher::finished, this,
        [this, result = std::move(result)](QDBusPendingCallWatcher* w) mutable {
            w->deleteLater();
            const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *w;
            if (reply.isError() || !reply.value().isValid()) {
                Finish(
                    {Outcome::Failed, "the portal gave no PipeWire connection", {}, {}, false, -1});
                return;
            }
            // The reply closes its descriptor with it: keep a copy of our own.
            result.fd = fcntl(reply.value().fileDescriptor(), F_DUPFD_CLOEXEC, 3);
            if (result.fd < 0) {
                Finish({Outcome::Failed, "cannot keep the PipeWire connection", {}, {}, false, -1});
                return;
            }
            Finish(std::move(result));
        });
}

void PortalSession::OnClosed(const QVariantMap&) {
    bus_.disconnect(kService, sessionPath_, kSession, QStringLiteral("Closed"), this,
                    SLOT(OnClosed(QVariantMap)));
    sessionPath_.clear();  // already closed: nothing to close at the end
    if (done_) done_({Outcome::Closed, "the desktop ended the screen cast", {}, {}, false, -1});
}

void PortalSession::Finish(Result result) {
    if (finished_ || !done_) {  // answered already, or ended: nobody takes it
        if (result.fd >= 0) close(result.fd);
        finished_ = true;
        return;
    }
    finished_ = true;
    step_ = Step::Done;
    if (done_) done_(std::move(result));
}

}  // namespace vistrel
