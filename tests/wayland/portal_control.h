// The test's portal (tests/wayland/test_portal.py) steered through its control
// interface.
#pragma once

#include <QDBusArgument>
#include <QDBusInterface>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include "tests/wayland/event_wait.h"

namespace vistrel::wayland {

class PortalControl {
  public:
    // What to do with a call the portal refused: by default, say so on stderr.
    using Complaint = std::function<void(const std::string&)>;
    explicit PortalControl(
        Complaint complain = [](const std::string& m) { std::fprintf(stderr, "%s\n", m.c_str()); })
        : complain_(std::move(complain)),
          control_(QStringLiteral("org.freedesktop.portal.Desktop"),
                   QStringLiteral("/org/vistrel/TestPortal"),
                   QStringLiteral("org.vistrel.TestPortal")) {}

    void SetAnswer(uint response) { Call("SetAnswer", {QVariant::fromValue(response)}); }
    // The cursor modes the portal offers from now on: 1 hidden, 2 embedded, 4 metadata.
    void SetCursorModes(uint modes) { Call("SetCursorModes", {QVariant::fromValue(modes)}); }
    // Moves the pointer to a desktop position (through mutter, or the test's sources).
    void MovePointer(int x, int y) { Call("MovePointer", PointArgs(x, y)); }
    // A left click where the pointer is, through mutter's seat.
    void Click() { Call("Click", {}); }
    // Presses the keysyms in order and lets them go in reverse, through mutter's seat.
    void PressKeys(const QList<uint>& keysyms) {
        Call("PressKeys", {QVariant::fromValue(keysyms)});
    }
    void TellSources(const QString& line) { Call("TellSources", {line}); }
    void CloseSessions() { Call("CloseSessions", {}); }

    // Waits for a started session whose pointer the portal can move (the
    // program asks for one on its own); quiet while there is none.
    bool AwaitSession(std::chrono::milliseconds limit = kPatience) {
        return WaitFor(
            [&] {
                const QDBusMessage reply = control_.callWithArgumentList(
                    QDBus::Block, QStringLiteral("MovePointer"), PointArgs(10, 10));
                return reply.type() != QDBusMessage::ErrorMessage;
            },
            limit);
    }

    // The options of the last SelectSources call.
    QVariantMap LastSelectOptions() {
        const QDBusMessage reply = control_.call(QStringLiteral("SelectOptions"));
        const QDBusArgument arg = reply.arguments().value(0).value<QDBusArgument>();
        QVariantMap last;
        arg.beginArray();
        while (!arg.atEnd()) arg >> last;
        arg.endArray();
        return last;
    }
    // The parent_window of every Start call so far.
    QStringList ParentWindows() {
        const QDBusMessage reply = control_.call(QStringLiteral("ParentWindows"));
        return reply.arguments().value(0).toStringList();
    }
    struct Counts {
        uint starts = 0, open = 0, closed = 0;
    };
    Counts Sessions() {
        const QDBusMessage reply = control_.call(QStringLiteral("Counts"));
        const QList<QVariant> a = reply.arguments();
        if (a.size() != 3) return {};
        return {a[0].toUInt(), a[1].toUInt(), a[2].toUInt()};
    }

  private:
    static QList<QVariant> PointArgs(int x, int y) {
        return {QVariant(static_cast<double>(x)), QVariant(static_cast<double>(y))};
    }
    void Call(const char* method, const QList<QVariant>& args) {
        const QDBusMessage reply =
            control_.callWithArgumentList(QDBus::Block, QString::fromLatin1(method), args);
        if (reply.type() == QDBusMessage::ErrorMessage)
            complain_(std::string(method) + ": " + reply.errorMessage().toStdString());
    }
    Complaint complain_;
    QDBusInterface control_;
};

}  // namespace vistrel::wayland
