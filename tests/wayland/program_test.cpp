// The real program in a Wayland session (mutter with XWayland), started as a
// user would: no backend or platform chosen by hand. Its window runs through
// XWayland, its screen comes from the portal; Ctrl+U puts the source area around
// the pointer on the clipboard, read back through X11.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QDBusInterface>
#include <QElapsedTimer>
#include <QImage>
#include <QSettings>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/bitmap.h"
#include "mag/logic/pass_geometry.h"
#include "tests/wayland/pattern.h"

namespace vistrel::wayland {
namespace {

std::string Output(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[65536];
        std::size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
        pclose(p);
    }
    return out;
}

void Pause(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
}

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
    // Waits up to `ms` for the program to end by itself.
    bool Ended(int ms) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return true;
            }
            Pause(50);
        }
        return false;
    }

  private:
    pid_t pid_ = -1;
};

TEST(RealProgram, CopiesTheSourceAreaAroundThePointerThroughXWayland) {
    const std::filesystem::path config =
        std::filesystem::path(std::getenv("VISTREL_STACK_DIR")) / "program-config";
    std::filesystem::create_directories(config / "Orbanite");
    std::ofstream(config / "Orbanite" / "Tavorix.ini") << "[General]\nLeft=40\nTop=40\n";
    QDBusInterface portal(QStringLiteral("org.freedesktop.portal.Desktop"),
                          QStringLiteral("/org/vistrel/TestPortal"),
                          QStringLiteral("org.vistrel.TestPortal"));
    Program program(config.string());
    const std::string window = Output("timeout 15 xdotool search --sync --name '^Vistrel$'");
    ASSERT_FALSE(window.empty()) << "the window did not appear on XWayland";
    // The program asks the portal on its own; the pointer moves once it has a session.
    QElapsedTimer clock;
    clock.start();
    bool moved = false;
    while (!moved && clock.elapsed() < 10000) {
        moved = portal.call(QStringLiteral("MovePointer"), 10.0, 10.0).type() !=
                QDBusMessage::ErrorMessage;
        Pause(100);
    }
    ASSERT_TRUE(moved) << "the program did not start a screen cast";

    const Rect monitor{0, 0, 1280, 1024};
    // Away from the window (whether the desktop keeps its place or centres it).
    for (Point p : {Point{1100, 900}, Point{1279, 1023}, Point{1200, 1000}}) {
        portal.call(QStringLiteral("MovePointer"), double(p.x), double(p.y));
        const Rect source = ComputePassGeometry(p, 507, 308, 6, monitor).SourceRect;
        // The pointer reaches the program through the compositor and the stream:
        // copy again until it has (a few passes), then the copy must be exact.
        std::string problem = "no copy";
        for (int attempt = 0; attempt < 8 && !problem.empty(); ++attempt) {
            Pause(300);
            Output("xdotool key --clearmodifiers ctrl+u");
            Pause(200);
            const std::string png =
                Output("xclip -selection clipboard -t image/png -o 2>/dev/null");
            const QImage image = QImage::fromData(reinterpret_cast<const uchar*>(png.data()),
                                                  static_cast<int>(png.size()), "PNG")
                                     .convertToFormat(QImage::Format_RGB32);
            if (image.width() != source.Width() || image.height() != source.Height()) {
                problem =
                    "size " + std::to_string(image.width()) + "x" + std::to_string(image.height());
                continue;
            }
            int bad = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    bad += (image.pixel(x, y) & 0xffffff) !=
                           PatternRgb(source.left + x, source.top + y);
            problem = bad ? std::to_string(bad) + " pixels differ" : "";
        }
        EXPECT_EQ(problem, "") << "at " << p.x << "," << p.y;
    }
    // Closed from the desktop (Alt+F4 through mutter), the program ends its screen
    // cast with it.
    const QList<uint> altF4{0xffe9, 0xffc1};  // Alt_L, F4
    portal.call(QStringLiteral("PressKeys"), QVariant::fromValue(altF4));
    EXPECT_TRUE(program.Ended(10000)) << "the program did not end";
    const QDBusMessage counts = portal.call(QStringLiteral("Counts"));
    ASSERT_EQ(counts.arguments().size(), 3);
    EXPECT_EQ(counts.arguments()[1].toUInt(), 0u) << "sessions left open";
    EXPECT_GE(counts.arguments()[2].toUInt(), 1u);

    // The desktop's restore token is kept in its own section.
    const QSettings file(QString::fromStdString((config / "Orbanite" / "Tavorix.ini").string()),
                         QSettings::IniFormat);
    EXPECT_FALSE(file.value(QStringLiteral("ScreenCast/RestoreToken")).toString().isEmpty());
    EXPECT_EQ(file.value(QStringLiteral("Left")).toInt(), 40);
}

}  // namespace
}  // namespace vistrel::wayland
