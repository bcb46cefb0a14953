// tavorix.exe's outer bounds as Windows counts them, under wine without a
// window manager (wine then draws Windows' own frames): the stored Left, Top,
// Width and Height are the window's rectangle that GetWindowRect gives, placed
// and read back exactly, left of the screen as well as on it.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/wait.h"
#include "tests/windows/windows_probe.h"
#include "tests/windows/wine_program_session.h"

namespace vistrel::e2e {
namespace {

using testing::NeverCame;

class WineFrame : public WineProgramTest {
  protected:
    // The program's window as Windows reports it: the probed window whose
    // client area is the X window (wine's X window is the client area).
    ProbedWindow Probed(int width = 0, int height = 0) {
        const Rect client = ClientRect();
        for (const ProbedWindow& w : ProbeWindows(Prefix(), "Vistrel", width, height))
            if (w.client.x == client.left && w.client.y == client.top) return w;
        return {};
    }
    // Waits until Windows reports the window at `outer`; false if it never does.
    bool ReportedAt(const Rect& outer) {
        return testing::WaitFor([&] { return Probed().outer == outer; });
    }
    // Quits by Esc and gives back the stored bounds, "left/top/width/height".
    std::string QuitAndReadBounds() {
        x_->MovePointer(100, 100);
        Key("Escape");
        EXPECT_EQ(AwaitExit(testing::kPatience), 0);
        const auto stored = Prefix().Values(kUserKey);
        std::string bounds;
        for (const char* name : {"Left", "Top", "Width", "Height"}) {
            const auto value = stored.find(name);
            EXPECT_TRUE(value != stored.end() && value->second.type == "REG_SZ") << name;
            if (!bounds.empty()) bounds += '/';
            bounds += value == stored.end() ? std::string("?") : value->second.data;
        }
        return bounds;
    }
};

std::string Text(const Rect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
           "," + std::to_string(r.bottom);
}

TEST_F(WineFrame, TheFirstStartIsTheDesignedOuterRectangle) {
    ASSERT_TRUE(Start()) << "the program's window did not appear";
    const Rect designed{338, 138, 338 + 544, 138 + 429};
    EXPECT_TRUE(ReportedAt(designed))
        << NeverCame("GetWindowRect " + Text(designed)) << "; it is " << Text(Probed().outer);
    const ProbedWindow w = Probed();
    EXPECT_GT(w.client.x, designed.left) << "a frame left of the client area";
    EXPECT_GT(w.client.y, designed.top) << "a caption above it";
    EXPECT_EQ(QuitAndReadBounds(), "338/138/544/429");
}

// Four runs from a place partly left of the screen, and a place on it: each
// run opens where the last one ended, to the pixel.
TEST_F(WineFrame, AStoredWindowReopensWhereItWasRunAfterRun) {
    const struct {
        int left, top;
        int runs;
    } cases[] = {{-300, 150, 4}, {-1, 150, 2}, {200, 150, 2}};
    for (const auto& c : cases) {
        const std::string where = std::to_string(c.left) + "/" + std::to_string(c.top);
        SCOPED_TRACE("stored at " + where);
        Begin();
        StoreSettings({{"Left", std::to_string(c.left)},
                       {"Top", std::to_string(c.top)},
                       {"Width", "600"},
                       {"Height", "500"}});
        for (int run = 1; run <= c.runs; ++run) {
            ASSERT_TRUE(Start()) << "run " << run << ": the program's window did not appear";
            const Rect outer{c.left, c.top, c.left + 600, c.top + 500};
            EXPECT_TRUE(ReportedAt(outer))
                << "run " << run << ": " << NeverCame("GetWindowRect " + Text(outer)) << "; it is "
                << Text(Probed().outer);
            EXPECT_EQ(QuitAndReadBounds(), where + "/600/500") << "run " << run;
        }
        End();
    }
}

// Neither a stored size nor a border dragged (SetWindowPos, as a drag asks for
// sizes) makes the window's rectangle smaller than 150 x 150.
TEST_F(WineFrame, TheLeastOuterSizeIs150By150) {
    StoreSettings({{"Left", "200"}, {"Top", "150"}, {"Width", "100"}, {"Height", "60"}});
    ASSERT_TRUE(Start()) << "the program's window did not appear";
    EXPECT_TRUE(ReportedAt({200, 150, 350, 300}))
        << NeverCame("GetWindowRect 200,150,350,300") << "; it is " << Text(Probed().outer);
    Probed(400, 400);
    ASSERT_TRUE(ReportedAt({200, 150, 600, 550})) << "made larger: " << Text(Probed().outer);
    const ProbedWindow small = Probed(40, 40);
    EXPECT_EQ(small.outer, (Rect{200, 150, 350, 300})) << Text(small.outer);
    EXPECT_EQ(QuitAndReadBounds(), "200/150/150/150");
}

}  // namespace
}  // namespace vistrel::e2e
