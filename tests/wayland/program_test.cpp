// The real program in a Wayland session (mutter with XWayland), started as a
// user would: no backend or platform chosen by hand. Its window runs through
// XWayland, its screen comes from the portal; Ctrl+U puts the source area around
// the pointer on the clipboard, read back through X11.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QSettings>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "logic/pass_geometry.h"
#include "tests/support/clipboard_image.h"
#include "tests/support/images.h"
#include "tests/support/settings_path.h"
#include "tests/wayland/fresh_copy.h"
#include "tests/wayland/portal_control.h"
#include "tests/wayland/xwayland_window.h"

namespace vistrel::wayland {
namespace {

using e2e::ClipboardPng;
using e2e::CommandOutput;

class Program {
  public:
    Program(const std::string& config) {
        pid_ = fork();
        if (pid_ == 0) {
            setenv("XDG_CONFIG_HOME", config.c_str(), 1);
            unsetenv("QT_QPA_PLATFORM");  // as a user starts it
            unsetenv("VISTREL_SCREEN");
            execl(VISTREL_PROGRAM_PATH, VISTREL_PROGRAM_PATH, static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~Program() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
    // Waits for the program to end by itself.
    bool Ended() {
        return WaitFor([&] {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
            pid_ = -1;
            return true;
        });
    }

  private:
    pid_t pid_ = -1;
};

TEST(RealProgram, CopiesTheSourceAreaAroundThePointerThroughXWayland) {
    const std::filesystem::path config =
        std::filesystem::path(std::getenv("VISTREL_STACK_DIR")) / "program-config";
    testing::WriteSettingsIn(config, "[General]\nLeft=40\nTop=40\n");
    PortalControl portal([](const std::string& m) { ADD_FAILURE() << m; });
    Program program(config.string());
    const std::string window = MappedWindow("^Vistrel$");
    ASSERT_FALSE(window.empty()) << NeverCame("the window on XWayland");
    // The program asks the portal on its own; the pointer moves once it has a session.
    ASSERT_TRUE(portal.AwaitSession()) << NeverCame("the program's screen cast");
    // The desktop's dialog belongs to the program's window: its X11 id, in hex.
    const QStringList parents = portal.ParentWindows();
    ASSERT_FALSE(parents.isEmpty());
    EXPECT_EQ(parents.last().toStdString(),
              "x11:" + QString::number(std::stoul(window), 16).toStdString());

    const Rect monitor{0, 0, 1280, 1024};
    // Away from the window (whether the desktop keeps its place or centres it).
    for (Point p : {Point{1100, 900}, Point{1279, 1023}, Point{1200, 1000}}) {
        portal.MovePointer(p.x, p.y);
        const Rect source = ComputePassGeometry(p, 507, 308, 6, monitor).sourceRect;
        // The pointer reaches the program through the compositor and the stream:
        // copy again until it has (a few passes), then the copy must be exact.
        std::string problem;
        WaitFor([&] {
            const Bitmap copy =
                FreshCopy([] { CommandOutput("xdotool key --clearmodifiers ctrl+u"); }, &problem);
            if (copy.Width() == 0) return false;
            std::string first;  // stays empty when the copy is exact
            const int bad = e2e::Mismatches(copy, testing::PatternArea(source), &first);
            problem = bad <= 0 ? first : std::to_string(bad) + " pixels differ, first at " + first;
            return problem.empty();
        });
        EXPECT_EQ(problem, "") << "at " << p.x << "," << p.y;
    }
    // Closed from the desktop (Alt+F4 through mutter), the program ends its screen
    // cast with it.
    portal.PressKeys({0xffe9, 0xffc1});  // Alt_L, F4
    EXPECT_TRUE(program.Ended()) << NeverCame("the program's end");
    const PortalControl::Counts counts = portal.Sessions();
    EXPECT_EQ(counts.open, 0u) << "sessions left open";
    EXPECT_GE(counts.closed, 1u);

    // The desktop's restore token is kept in its own section.
    const QSettings file(QString::fromStdString(testing::SettingsFileIn(config.string())),
                         QSettings::IniFormat);
    EXPECT_FALSE(file.value(QStringLiteral("ScreenCast/RestoreToken")).toString().isEmpty());
    EXPECT_EQ(file.value(QStringLiteral("Left")).toInt(), 40);
}

}  // namespace
}  // namespace vistrel::wayland
