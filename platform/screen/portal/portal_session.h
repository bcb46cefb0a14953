// The D-Bus side of screen casting: a session with the desktop portal's
// ScreenCast interface, from CreateSession to the PipeWire connection. Every
// step is asynchronous (the desktop may show a chooser), driven by the event
// loop of the thread that owns the object.
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/geometry.h"

namespace vistrel {

class PortalSession : public QObject {
    Q_OBJECT

  public:
    enum class Outcome {
        Started,   // streams and a PipeWire descriptor are in the result
        NoPortal,  // no screen-cast portal on the session bus
        Declined,  // the user declined or cancelled the chooser (response 1)
        Failed,    // the portal failed (response 2) or answered with an error
        Closed,    // a started session was ended by the desktop
    };
    struct Stream {
        std::uint32_t node = 0;
        bool hasArea = false;  // the portal told position and size
        Rect area{};           // in desktop coordinates
    };
    struct Result {
        Outcome outcome = Outcome::Failed;
        std::string detail;
        std::vector<Stream> streams;
        std::string restoreToken;
        bool cursorMetadata = false;  // the session sends the pointer as metadata
        int fd = -1;                  // the PipeWire connection, now the receiver's
    };
    using Callback = std::function<void(Result)>;
    // The parent window's handle as the portal takes it ("x11:1a00004",
    // "wayland:HANDLE"), asked for when the desktop may show its dialog.
    using ParentWindow = std::function<std::string()>;
    // Asked when the portal offers no cursor metadata: true when the pointer is
    // followed another way, so that the picture needs no pointer drawn in.
    using PointerFollowed = std::function<bool()>;

    // `done` is called once with the outcome of Begin, and once more with Closed
    // when a started session is ended by the desktop.
    PortalSession(QDBusConnection bus, Callback done, ParentWindow parent = nullptr,
                  PointerFollowed pointerFollowed = nullptr);
    ~PortalSession() override;  // closes the session and any open request

    void Begin(const std::string& restoreToken);
    // Ends the session and any open request now and calls `done` no more; safe
    // inside `done` itself. The object may be deleted later.
    void End();

  private slots:
    void OnResponse(uint response, const QVariantMap& results);
    void OnClosed(const QVariantMap& details);

  private:
    enum class Step { Idle, CreateSession, SelectSources, Start, Done };
    void Request(const QString& method, const QList<QVariant>& leading, QVariantMap options);
    void ListenTo(const QString& requestPath);
    void StopListening();
    void CloseSession(QDBus::CallMode mode);
    void Finish(Result result);
    void SelectSources();
    void StartCast();
    void OpenRemote(Result result);
    QString NewToken();

    QDBusConnection bus_;
    Callback done_;
    ParentWindow parent_;
    PointerFollowed pointerFollowed_;
    Step step_ = Step::Idle;
    std::uint32_t cursorModes_ = 0;
    std::string restoreToken_;
    QString requestPath_;
    QString sessionPath_;
    bool cursorMetadata_ = false;
    bool finished_ = false;
};

}  // namespace vistrel
