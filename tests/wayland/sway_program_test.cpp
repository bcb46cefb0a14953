// The real program on sway 1.12 (tests/wayland/with-sway-stack), started as a
// user would: its window on XWayland, its screen from the desktop's portal,
// the pointer from sway's cursor sessions. Ctrl+U puts the source area around
// the pointer on the clipboard, read back through X11: exact, at places on
// both outputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/clipboard_image.h"
#include "tests/support/images.h"
#include "tests/support/pattern.h"
#include "tests/support/settings_path.h"
#include "tests/support/wait.h"
#include "tests/support/x_session.h"

namespace vistrel::wayland {
namespace {

using namespace std::chrono_literals;

const Rect kCast{1280, 0, 2560, 1024};  // the output the portal shares

void PointerTo(Point p) {
    const std::string command = std::string(std::getenv("VISTREL_SWAYMSG")) +
                                " seat seat0 cursor set " + std::to_string(p.x) + " " +
                                std::to_string(p.y) + " >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// Whether the copy is the pattern of the source area a pass takes around
// `pointer`: its size is the view's, its place pushed back onto the cast output.
std::string CopyIsAround(Point pointer) {
    const Bitmap copy = e2e::ClipboardPng();
    if (copy.Width() == 0 || copy.Height() == 0) return "no image on the clipboard";
    const int left =
        std::clamp(pointer.x - copy.Width() / 2, kCast.left, kCast.right - copy.Width());
    const int top =
        std::clamp(pointer.y - copy.Height() / 2, kCast.top, kCast.bottom - copy.Height());
    const Rect source{left, top, left + copy.Width(), top + copy.Height()};
    std::string first;
    const int bad = e2e::Mismatches(copy, testing::PatternArea(source), &first);
    return bad == 0 ? "" : std::to_string(bad) + " pixels differ, first at " + first;
}

std::string FileText(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(SwayProgram, CtrlUCopiesTheSourceAroundThePointerOnBothOutputs) {
    const std::filesystem::path config =
        std::filesystem::path(std::getenv("VISTREL_STACK_DIR")) / "program-config";
    std::filesystem::create_directories(
        std::filesystem::path(testing::SettingsFileIn(config.string())).parent_path());
    const std::string errors = (config / "stderr").string();
    e2e::XSession x;  // XWayland: the program's window, keys and clipboard
    // No backend or platform chosen by hand (the stack sets neither).
    e2e::Program program(VISTREL_PROGRAM_PATH, {"XDG_CONFIG_HOME=" + config.string()}, errors);
    const e2e::XWindow window = x.FindWindow("Vistrel", testing::kPatience);
    ASSERT_NE(window, 0u) << "the window did not appear on XWayland";
    for (Point p : {Point{1380, 100}, Point{2559, 1023}, Point{1900, 600}, Point{1280, 0},
                    Point{640, 300}, Point{1279, 900}}) {
        // The pointer reaches the program through sway's cursor sessions, which
        // tell of motion: moved there again (by way of a neighbour) and copied
        // until a pass has taken it, then the copy must be exact. (The program
        // may set up its sessions only after the first move.)
        const Point neighbour{p.x > 0 ? p.x - 1 : p.x + 1, p.y};
        std::string problem;
        EXPECT_TRUE(testing::WaitFor([&] {
            PointerTo(neighbour);
            PointerTo(p);
            x.PressKey("u", {"Control_L"});
            return (problem = CopyIsAround(p)).empty();
        })) << "at "
            << p.x << "," << p.y << ": " << problem;
    }
    EXPECT_TRUE(program.Running());
    EXPECT_EQ(FileText(errors).find("the pointer is not followed"), std::string::npos)
        << FileText(errors);
}

}  // namespace
}  // namespace vistrel::wayland
