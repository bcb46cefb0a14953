// Which screen backend the program takes on an X11 desktop, as a user starts it
// (no VISTREL_SCREEN of the tests'): X11, whatever a stale Wayland setting or a
// mistyped VISTREL_SCREEN says. The view is then exactly as on any X11 desktop.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/images.h"
#include "tests/support/program_fixture.h"

namespace vistrel::e2e {
namespace {

class BackendChoice : public ProgramTest {
  protected:
    // A socket file that nobody listens on any more, as a compositor that ended
    // leaves behind.
    std::string DeadSocket() {
        const std::string path = (Config() / "wayland-dead").string();
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        close(fd);
        return path;
    }
};

std::string FileText(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(BackendChoice, AStaleWaylandDisplayOrAnUnknownNameLeavesTheX11View) {
    struct Case {
        const char* what;
        std::vector<std::string> env;
        std::string errors;  // what the program says on standard error
    };
    // XDG_RUNTIME_DIR is the test's settings folder, where no compositor listens.
    const Case cases[] = {
        {"WAYLAND_DISPLAY names no socket", {"VISTREL_SCREEN=", "WAYLAND_DISPLAY=wayland-7"}, ""},
        {"WAYLAND_DISPLAY names a socket nobody listens on",
         {"VISTREL_SCREEN=", "WAYLAND_DISPLAY=" + DeadSocket()},
         ""},
        {"VISTREL_SCREEN names no backend",
         {"VISTREL_SCREEN=bogus"},
         "tavorix: VISTREL_SCREEN=bogus names no screen backend (portal, x11, qt); choosing one "
         "as usual\n"},
    };
    const Point p{300, 300};
    const Rect screen{0, 0, x_->ScreenWidth(), x_->ScreenHeight()};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StoreSettings("Left=700\nTop=560\n");
        const std::filesystem::path errors = Config() / "errors";
        ASSERT_TRUE(Start(c.env, errors.string())) << "the program's window did not appear";
        PointAt(p.x, p.y);
        const Rect view = ViewRect();
        const Rect source = ExpectedSource(p, view.Width(), view.Height(), 6, screen);
        EXPECT_TRUE(Shows(view, PlainExpected(source, view.Width(), view.Height())));
        program_.reset();
        EXPECT_EQ(FileText(errors), c.errors);
    }
}

}  // namespace
}  // namespace vistrel::e2e
