// The real program with the desktop's own screen-cast portal: xdg-desktop-portal
// and its GNOME backend on mutter (headless, with XWayland), as a GNOME session
// runs them (tests/wayland/with-wayland-stack --gnome-portal). The test answers
// the portal's chooser as a person would, with pointer clicks through mutter's
// seat, and sees the screen through a screen cast of its own (MutterSeat).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QSettings>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "logic/pass_geometry.h"
#include "tests/support/clipboard_image.h"
#include "tests/support/images.h"
#include "tests/support/settings_path.h"
#include "tests/support/x_session.h"
#include "tests/wayland/fresh_copy.h"
#include "tests/wayland/mutter_seat.h"
#include "tests/wayland/portal_control.h"
#include "tests/wayland/xwayland_window.h"

namespace vistrel::wayland {
namespace {

using e2e::CommandOutput;
using e2e::Mismatches;
using e2e::PlainExpected;
using testing::Rgb;

const Rect kMonitor{0, 0, 1280, 1024};

std::filesystem::path StackDir() {
    return std::getenv("VISTREL_STACK_DIR");
}

std::string FileText(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Keeps a picture of the screen beside the logs, for a failure to be looked at.
void Keep(const Bitmap& screen, const std::string& name) {
    const char* dir = std::getenv("VISTREL_TEST_SHOTS");
    if (!dir || screen.Width() == 0) return;
    QImage image(screen.Width(), screen.Height(), QImage::Format_RGB32);
    for (int y = 0; y < screen.Height(); ++y)
        for (int x = 0; x < screen.Width(); ++x)
            image.setPixel(x, y, 0xff000000u | Rgb(screen, x, y));
    image.save(QString::fromStdString(std::string(dir) + "/" + name + ".png"));
}

class RealPortal : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NE(std::getenv("VISTREL_GNOME_PORTAL_LOG"), nullptr)
            << "runs under with-wayland-stack --gnome-portal";
        config_ = StackDir() / "program-config";
        testing::WriteSettingsIn(config_, "[General]\nLeft=40\nTop=40\n");
        ASSERT_TRUE(seat_.Start()) << seat_.Problem();
        seat_.MovePointer(1200, 980);
    }

    // Starts the program as a user would and waits for its window.
    void StartProgram(const std::string& errors) {
        StartProgramOnly(errors);
        // Framed by mutter: found through the window manager's list.
        const std::string id = MappedWindow("^Vistrel$");
        ASSERT_FALSE(id.empty()) << NeverCame("the window on XWayland");
        window_ = std::stoul(id);
    }

    void StartProgramOnly(const std::string& errors, std::vector<std::string> env = {}) {
        env.push_back("XDG_CONFIG_HOME=" + config_.string());
        program_ = std::make_unique<e2e::Program>(VISTREL_PROGRAM_PATH, env, errors);
    }

    // What the GNOME portal said of the dialog's parent: nothing when it could
    // tie the dialog to the program's window.
    static std::string ParentComplaints() {
        const std::string log = FileText(std::getenv("VISTREL_GNOME_PORTAL_LOG"));
        std::string said;
        for (const char* line : {"Unhandled parent window type",
                                 "Failed to associate portal window", "Failed to import"})
            if (log.find(line) != std::string::npos) said += std::string(line) + "; ";
        return said.empty() ? said : said + "in:\n" + log;
    }

    // Where the zoom view lies on the screen: its client area at (12, 12) at 96 ppi
    // (the design's 7 + 7 and 8 + 8 at 120 ppi), 507 x 308 at the first start.
    Rect ViewOnScreen() {
        const Rect c = x_.ClientRect(window_);
        return {c.left + 12, c.top + 12, c.left + 12 + 507, c.top + 12 + 308};
    }

    // The view shows the plain zoom (x3) of the area around `p`, exactly.
    std::string ViewProblem(Point p) {
        const Rect view = ViewOnScreen();
        const Rect source =
            ComputePassGeometry(p, view.Width(), view.Height(), 6, kMonitor).sourceRect;
        std::string first;
        const int bad = Mismatches(seat_.Area(view),
                                   PlainExpected(source, view.Width(), view.Height()), &first);
        return bad == 0 ? "" : std::to_string(bad) + " pixels differ, first " + first;
    }

    // Moves the pointer there and waits for the view to follow it exactly.
    std::string FollowTo(Point p) {
        seat_.MovePointer(p.x, p.y);
        std::string problem;
        if (WaitFor([&] { return (problem = ViewProblem(p)).empty(); })) return problem;
        Keep(seat_.Screen(), "view-" + std::to_string(p.x) + "-" + std::to_string(p.y));
        return NeverCame("the view of the place") + ": " + problem;
    }

    std::string CopyProblem(Point p) {
        const Rect view = ViewOnScreen();
        const Rect source =
            ComputePassGeometry(p, view.Width(), view.Height(), 6, kMonitor).sourceRect;
        std::string problem;
        const Bitmap copy =
            FreshCopy([] { CommandOutput("xdotool key --clearmodifiers ctrl+u"); }, &problem);
        if (copy.Width() == 0) return problem;
        std::string first;
        const int bad = Mismatches(copy, e2e::PatternArea(source), &first);
        return bad == 0 ? "" : std::to_string(bad) + " pixels differ, first " + first;
    }

    // Ends the program as a logout does (it saves its settings on the way).
    void Quit() {
        program_->Terminate();
        EXPECT_EQ(program_->Wait(kPatience), 0) << NeverCame("the program's end");
        program_.reset();
    }

    std::string Token() {
        const QSettings file(QString::fromStdString(testing::SettingsFileIn(config_.string())),
                             QSettings::IniFormat);
        return file.value(QStringLiteral("ScreenCast/RestoreToken")).toString().toStdString();
    }

    MutterSeat seat_;
    e2e::XSession x_;
    std::filesystem::path config_;
    std::unique_ptr<e2e::Program> program_;
    e2e::XWindow window_ = 0;
};

// The boxes around the connected groups of pixels that `wanted` picks (4-connected).
std::vector<Rect> Blobs(const Bitmap& screen, const std::function<bool(std::uint32_t)>& wanted) {
    const int w = screen.Width(), h = screen.Height();
    std::vector<char> seen(static_cast<std::size_t>(w) * h, 0);
    std::vector<Rect> blobs;
    std::vector<Point> stack;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (seen[y * w + x] || !wanted(Rgb(screen, x, y))) continue;
            Rect box{x, y, x + 1, y + 1};
            stack.push_back({x, y});
            seen[y * w + x] = 1;
            while (!stack.empty()) {
                const Point p = stack.back();
                stack.pop_back();
                box = {std::min(box.left, p.x), std::min(box.top, p.y),
                       std::max(box.right, p.x + 1), std::max(box.bottom, p.y + 1)};
                for (Point n : {Point{p.x + 1, p.y}, Point{p.x - 1, p.y}, Point{p.x, p.y + 1},
                                Point{p.x, p.y - 1}}) {
                    if (n.x < 0 || n.y < 0 || n.x >= w || n.y >= h || seen[n.y * w + n.x]) continue;
                    if (!wanted(Rgb(screen, n.x, n.y))) continue;
                    seen[n.y * w + n.x] = 1;
                    stack.push_back(n);
                }
            }
            blobs.push_back(box);
        }
    return blobs;
}

// The widest box at least `minHeight` high; an empty one when there is none.
Rect Widest(const std::vector<Rect>& blobs, int minHeight) {
    Rect best{0, 0, 0, 0};
    for (const Rect& b : blobs)
        if (b.Height() >= minHeight && b.Width() > best.Width()) best = b;
    return best;
}

// The pattern never has these: its blue stays below 64 on this monitor. The
// chooser's list rows are white; its Share button, once a monitor is chosen,
// GNOME's accent blue (53, 132, 228); before that a paler blue.
bool White(std::uint32_t rgb) {
    return rgb == 0xffffff;
}
bool Accent(std::uint32_t rgb) {
    const int r = rgb >> 16, g = (rgb >> 8) & 0xff, b = rgb & 0xff;
    return b > 180 && r < 100 && g > 100 && g < 160;
}

// The chooser's row for the monitor: the topmost white box of a list row's
// shape, with rounded corners (the program's own white areas, its control panel
// and an empty view, are square or of other shapes); an empty one when there is
// none.
Rect ChooserRow(const Bitmap& screen) {
    Rect best{0, 0, 0, 0};
    for (const Rect& b : Blobs(screen, White))
        if (b.Width() >= 200 && b.Height() >= 30 && b.Height() <= 80 &&
            !White(Rgb(screen, b.left, b.top)) && (best.Empty() || b.top < best.top))
            best = b;
    return best;
}

Point Middle(const Rect& r) {
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// Share once a monitor is chosen: the widest accent-blue box (wider than the
// tick of "Remember this selection"); an empty one when there is none.
Rect ShareButton(const Bitmap& screen) {
    const Rect share = Widest(Blobs(screen, Accent), 16);
    return share.Width() >= 40 ? share : Rect{0, 0, 0, 0};
}

// Clicks at `p` until the screen shows `done`, as a person clicks again when a
// click was taken before the dialog was ready for it.
bool ClickUntil(MutterSeat& seat, Point p, const std::function<bool(const Bitmap&)>& done,
                Bitmap& screen) {
    return WaitFor([&] {
        seat.MovePointer(p.x, p.y);
        seat.Click();
        return WaitFor([&] { return done(screen = seat.Screen()); }, 5s);
    });
}

// The chooser answered as a person would: a click on the monitor's row, then on
// Share. Both are found on the screen: the row by its colour and shape, Share by
// its colour.
::testing::AssertionResult AnswerTheChooser(MutterSeat& seat) {
    Bitmap screen;
    Rect row{0, 0, 0, 0};
    WaitFor([&] {
        screen = seat.Screen();
        row = ChooserRow(screen);
        return !row.Empty();
    });
    Keep(screen, "chooser");
    if (row.Empty()) return ::testing::AssertionFailure() << NeverCame("the chooser on the screen");
    Rect share{0, 0, 0, 0};
    const bool chosen = ClickUntil(
        seat, Middle(row), [&](const Bitmap& now) { return !(share = ShareButton(now)).Empty(); },
        screen);
    Keep(screen, "chosen");
    if (!chosen)
        return ::testing::AssertionFailure()
               << NeverCame("Share active after clicks at " + std::to_string(Middle(row).x) + "," +
                            std::to_string(Middle(row).y))
               << " (row " << row.left << "," << row.top << " " << row.Width() << "x"
               << row.Height() << ")";
    const bool shared = ClickUntil(
        seat, Middle(share),
        [](const Bitmap& now) { return ChooserRow(now).Empty() && ShareButton(now).Empty(); },
        screen);
    seat.MovePointer(1200, 980);
    if (!shared) {
        Keep(screen, "not-shared");
        return ::testing::AssertionFailure() << NeverCame("the chooser closed by Share");
    }
    return ::testing::AssertionSuccess();
}

TEST_F(RealPortal, FirstStartAsksAndTheSecondRestoresWithoutAsking) {
    const std::string errors = (StackDir() / "program-errors").string();
    StartProgram(errors);
    ASSERT_TRUE(AnswerTheChooser(seat_));

    for (Point p : {Point{1100, 900}, Point{1279, 1023}, Point{700, 600}}) {
        EXPECT_EQ(FollowTo(p), "") << "view at " << p.x << "," << p.y;
        EXPECT_EQ(CopyProblem(p), "") << "Ctrl+U at " << p.x << "," << p.y;
    }
    Quit();
    const std::string token = Token();
    EXPECT_FALSE(token.empty()) << "no restore token saved";

    // The dialog was the program's window's: the portal could tie it to it.
    EXPECT_EQ(ParentComplaints(), "");

    // The second start: the desktop restores the choice. Nobody clicks: a chooser
    // would keep the view waiting (and cover it, attached to the window).
    StartProgram(errors);
    EXPECT_EQ(FollowTo({900, 800}), "") << "no view without a dialog";
    Quit();
    EXPECT_EQ(FileText(errors), "");
}

// The program as a native Wayland client (no X11 window to name): it names its
// window through xdg-foreign, and the portal ties its dialog to it.
TEST_F(RealPortal, ANativeWaylandWindowIsTheDialogsParentToo) {
    StartProgramOnly((StackDir() / "native-errors").string(), {"QT_QPA_PLATFORM=wayland"});
    ASSERT_TRUE(AnswerTheChooser(seat_));
    EXPECT_EQ(ParentComplaints(), "");
    EXPECT_TRUE(program_->Running());
}

}  // namespace
}  // namespace vistrel::wayland

int main(int argc, char** argv) {
    // No window system of its own: the program it starts chooses its own, as a
    // user's would.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
