#include "app/command_line.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "app/windows_console.h"
#include "settings/settings_place.h"

namespace vistrel {
namespace {

constexpr char kProgram[] = "tavorix";
// A placeholder until the project's issue tracker is public.
constexpr char kBugReports[] = "https://www.example.org/vistrel/issues";

std::string SettingsPlace() {
#ifdef _WIN32
    const std::string key = kSettingsKey;
    return "  the registry key HKEY_CURRENT_USER\\" + key + "\n  (read from HKEY_LOCAL_MACHINE\\" +
           key + " until saved)\n";
#else
    const std::string file = kSettingsFile;
    return "  $XDG_CONFIG_HOME/" + file + ", by default\n  ~/.config/" + file +
           "; saved when the program ends\n";
#endif
}

// What the environment changes, on this system.
std::string EnvironmentText() {
#ifdef _WIN32
    return "  VISTREL_SCREEN=NAME       pick the screen backend by hand: windows (the\n"
           "                            Win32 screen, the default) or qt (Qt's own\n"
           "                            screen grabbing)\n";
#else
    return "  DISPLAY, WAYLAND_DISPLAY  the display to show and magnify\n"
           "  QT_QPA_PLATFORM=xcb       on Wayland, run through XWayland\n"
           "  VISTREL_SCREEN=NAME       pick the screen backend by hand: portal (the\n"
           "                            desktop's screen-cast portal, on Wayland), x11\n"
           "                            or qt (Qt's own screen grabbing)\n"
           "  VISTREL_NO_SHM=1          X11: no shared-memory capture\n"
           "  XDG_CONFIG_HOME           the folder that holds the settings\n";
#endif
}

// A message Qt sent while the application object was being made.
struct HeldMessage {
    QtMsgType type;
    QByteArray category;
    QString text;
};

std::mutex heldLock;
std::vector<HeldMessage> held;
QtMessageHandler previousHandler = nullptr;

// The one line for a window system that could not be reached, from what Qt said
// on the way: the display xcb could not connect to; or what the platform plugin
// said just before Qt's plugin loader gave up on it; or Qt's own last word.
std::string FailureLine(const QString& fatal) {
    static const QString xcbRefusal = QStringLiteral("could not connect to display");
    for (const HeldMessage& m : held) {
        if (!m.text.startsWith(xcbRefusal)) continue;
        const QByteArray name = m.text.mid(xcbRefusal.size()).trimmed().toLocal8Bit();
        if (!name.isEmpty()) return "cannot open display '" + name.toStdString() + "'";
        if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
            return "no display to show the window on (DISPLAY and WAYLAND_DISPLAY are not set)";
        return "cannot open a display (DISPLAY is not set)";
    }
    QString reason = fatal;
    for (std::size_t i = 0; i < held.size(); ++i)
        if (held[i].category == "qt.qpa.plugin") {
            reason = held[i > 0 ? i - 1 : i].text;
            break;
        }
    return "cannot start the window system: " + reason.section('\n', 0, 0).toStdString();
}

void HoldMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    std::lock_guard lock(heldLock);
    if (type == QtFatalMsg) {
        const std::string line = std::string(kProgram) + ": " + FailureLine(text) + "\n";
        std::fputs(line.c_str(), stderr);
        std::fflush(stderr);
        std::_Exit(1);  // not Qt's abort: nothing is broken, there is only no display
    }
    held.push_back({type, QByteArray(context.category), text});
}

}  // namespace

std::string UsageText() {
    return std::string("Usage: ") + kProgram +
           " [--help | --version]\n"
           "\n"
           "tavorix is Vistrel, a screen magnifier and pixel inspector. One small\n"
           "window follows the mouse pointer and shows the screen around it enlarged\n"
           "(x1 to x15), with the colour and position of the pixel under the pointer.\n"
           "\n"
           "Keys:\n"
           "  I            smooth the view with the Lanczos-3 rescale (Interpolate)\n"
           "  S            keep the window above all others (Stay on top)\n"
           "  Ctrl+C       copy the zoomed view to the clipboard\n"
           "  Ctrl+U       copy the unmagnified screen area around the pointer\n"
           "  H, F1        the About dialog, with the help text\n"
           "  Esc          quit\n"
           "A click on the colour switches between RGB: r,g,b and #RRGGBB.\n"
           "\n"
           "Settings (zoom, boxes, window place and size):\n" +
           SettingsPlace() +
           "\n"
           "Environment:\n" +
           EnvironmentText() +
           "\n"
           "Options:\n"
           "  --help       show this help and exit\n"
           "  --version    show the version and exit\n"
           "\n"
           "Report bugs to: " +
           kBugReports + "\n";
}

// As GNU programs print it: the program, its package and version, then the
// copyright and the licence.
std::string VersionText() {
    return std::string(kProgram) + " (Vistrel) " + VISTREL_VERSION +
           "\n"
           "Copyright (C) 2026 The Vistrel developers\n"
           "License MIT: <https://opensource.org/licenses/MIT>\n"
           "This is free software: you are free to change and redistribute it.\n"
           "There is NO WARRANTY, to the extent permitted by law.\n";
}

std::optional<int> HandleCommandLine(int argc, char** argv) {
    // The first of the two wins, as with most programs; every other argument is
    // Qt's to read or nobody's.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            UseParentConsole();
            std::fputs(UsageText().c_str(), stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            UseParentConsole();
            std::fputs(VersionText().c_str(), stdout);
            return 0;
        }
    }
    return std::nullopt;
}

StartupGuard::StartupGuard() {
    std::lock_guard lock(heldLock);
    held.clear();
    previousHandler = qInstallMessageHandler(HoldMessage);
}

void StartupGuard::Done() {
    if (!active_) return;
    active_ = false;
    std::vector<HeldMessage> messages;
    {
        std::lock_guard lock(heldLock);
        qInstallMessageHandler(previousHandler);
        messages.swap(held);
    }
    for (const HeldMessage& m : messages) {
        const QMessageLogContext context(nullptr, 0, nullptr, m.category.constData());
        previousHandler(m.type, context, m.text);
    }
}

}  // namespace vistrel
