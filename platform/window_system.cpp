#include "platform/window_system.h"

#include <QGuiApplication>
#ifndef _WIN32
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <cstring>
#include <string>

namespace vistrel {

#ifdef _WIN32
// Windows has one window system of its own.
bool InWaylandSession() {
    return false;
}
void ChooseWindowSystem() {}
#else

namespace {

// A compositor listens on the socket WAYLAND_DISPLAY names: a path of its own,
// or a name in XDG_RUNTIME_DIR. A name left over from another session (an X11
// session started from a Wayland one, say) has no socket, or nobody behind it.
bool WaylandSocketAnswers(const std::string& name) {
    std::string path = name;
    if (path.front() != '/') {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        if (!runtime || !*runtime) return false;
        path = std::string(runtime) + "/" + name;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool answers = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return answers;
}

}  // namespace

bool InWaylandSession() {
    const char* type = std::getenv("XDG_SESSION_TYPE");
    if (type && std::strcmp(type, "wayland") == 0) return true;
    const char* display = std::getenv("WAYLAND_DISPLAY");
    return display && *display && WaylandSocketAnswers(display);
}

void ChooseWindowSystem() {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display || qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) return;
    // A stale WAYLAND_DISPLAY in an X11 session too: Qt would try Wayland first,
    // and say so on standard error, before it falls back to X11.
    if (InWaylandSession() || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
}
#endif

bool QtOnX11() {
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

}  // namespace vistrel
