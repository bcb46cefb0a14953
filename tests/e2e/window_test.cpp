// The window under a real window manager (openbox): bounds, minimum size, stay on top.
#include <gtest/gtest.h>

#include <QSettings>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "resample/filters.h"
#include "resample/rescale.h"
#include "tests/support/images.h"
#include "tests/support/process_stats.h"
#include "tests/support/program_fixture.h"

namespace vistrel::e2e {
namespace {

bool Has(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

class Managed : public ProgramTest {
  protected:
    // Asks the window manager to activate `w` and waits until it has the focus.
    ::testing::AssertionResult Activated(XWindow w) {
        x_->Activate(w);
        return Came([&] { return x_->ActiveWindow() == w && x_->HasFocus(w); },
                    "the activated window with the focus");
    }
    // The window's frame in root coordinates: the client area and the extents.
    Rect FrameOf(XWindow w) {
        const Rect c = x_->ClientRect(w);
        const std::vector<long> e = x_->FrameExtents(w);
        return {c.left - int(e[0]), c.top - int(e[2]), c.right + int(e[1]), c.bottom + int(e[3])};
    }
    // Framed, and centred on the screen by its frame (twice the centre, so odd
    // sizes compare exactly within one pixel).
    bool CentredByItsFrame(XWindow w) {
        const Rect frame = FrameOf(w);
        return x_->FrameExtents(w)[2] > 0 &&
               std::abs(frame.left + frame.right - x_->ScreenWidth()) <= 1 &&
               std::abs(frame.top + frame.bottom - x_->ScreenHeight()) <= 1;
    }
    // Waits for the About dialog centred by its frame, then checks it.
    void ExpectAboutCentredByItsFrame(XWindow about) {
        EXPECT_TRUE(Came([&] { return CentredByItsFrame(about); },
                         "the About dialog, framed, centred on the screen by its frame"));
        const Rect frame = FrameOf(about);
        ASSERT_GT(x_->FrameExtents(about)[2], 0) << "openbox frames the dialog";
        EXPECT_NEAR(frame.left + frame.right, x_->ScreenWidth(), 1);
        EXPECT_NEAR(frame.top + frame.bottom, x_->ScreenHeight(), 1);
    }
    // The least client size in the window's normal hints, with its frame
    // around it; (0, 0) while it tells none.
    std::pair<int, int> LeastOuterSizeTold() {
        // WM_NORMAL_HINTS: flags, then x, y, width, height, min width, min height, ...
        constexpr unsigned long kMinSize = 1 << 4;
        const std::vector<unsigned long> hints = x_->CardinalProperty(window_, "WM_NORMAL_HINTS");
        if (hints.size() < 7 || !(hints[0] & kMinSize)) return {0, 0};
        const std::vector<long> e = x_->FrameExtents(window_);
        return {int(hints[5] + e[0] + e[1]), int(hints[6] + e[2] + e[3])};
    }
    void CloseAbout(XWindow about) {
        x_->Focus(about);
        x_->PressKey("Escape");
        EXPECT_TRUE(Came([&] { return x_->FindWindows("About this program").empty(); },
                         "the About dialog closing"));
    }
};

TEST_F(Managed, StoredBoundsAreTheOuterBounds) {
    StoreSettings("Left=100\nTop=80\nWidth=600\nHeight=450\n");
    ASSERT_TRUE(Start());
    const std::vector<long> e = x_->FrameExtents(window_);
    EXPECT_GT(e[2], 0) << "openbox draws a title bar";
    // Once framed, the program sizes its client area to the stored outer size.
    EXPECT_TRUE(Came(
        [&] {
            return OuterRect() == Rect{100, 80, 700, 530};
        },
        "the outer bounds as stored"));
    EXPECT_EQ(OuterRect(), (Rect{100, 80, 700, 530}));
    EXPECT_EQ(ViewRect().Width(), 600 - 37);
    EXPECT_EQ(ViewRect().Height(), 450 - 121);
}

// The window asks for a minimise box and a close box but no maximise box (Motif
// hints). Openbox lets every resizable window maximise whatever it asks, so its
// allowed actions are not the measure here.
TEST_F(Managed, AsksForNoMaximiseBox) {
    StoreSettings("Left=100\nTop=80\n");
    ASSERT_TRUE(Start());
    const std::vector<unsigned long> hints = x_->CardinalProperty(window_, "_MOTIF_WM_HINTS");
    ASSERT_GE(hints.size(), 3u);
    constexpr unsigned long kFunctions = 1, kDecorations = 2;
    constexpr unsigned long kMinimize = 0x08, kMaximize = 0x10, kClose = 0x20;
    ASSERT_TRUE(hints[0] & kFunctions);
    EXPECT_TRUE(hints[1] & kMinimize);
    EXPECT_TRUE(hints[1] & kClose);
    EXPECT_FALSE(hints[1] & kMaximize);
    ASSERT_TRUE(hints[0] & kDecorations);
    EXPECT_FALSE(hints[2] & 0x40) << "no maximise button among the decorations";
    EXPECT_TRUE(Has(x_->AllowedActions(window_), "_NET_WM_ACTION_MINIMIZE"));
}

// The window manager keeps the least size the program tells it in its normal
// hints: an outer 150 x 150 once the program knows its frame. The resize is
// asked again until the least size comes: a request that crosses the program's
// own first resize (its stored outer size, asked once the frame is known) is
// undone by that one, as the window manager grants both in turn.
TEST_F(Managed, NeverSmallerThan150By150Outside) {
    StoreSettings("Left=100\nTop=80\n");
    ASSERT_TRUE(Start());
    ASSERT_TRUE(Came(
        [&] {
            return LeastOuterSizeTold() == std::pair{150, 150};
        },
        "the least outer size of 150 x 150, told to the window manager"));
    const auto atLeastSize = [&] {
        return OuterRect().Width() <= 150 && OuterRect().Height() <= 150;
    };
    EXPECT_TRUE(Came(
        [&] {
            if (atLeastSize()) return true;
            x_->ResizeWindow(window_, 20, 20);
            return false;
        },
        "the window at its least size, asked for 20 x 20"));
    const Rect outer = OuterRect();
    EXPECT_EQ(outer.Width(), 150);
    EXPECT_EQ(outer.Height(), 150);
}

TEST_F(Managed, StayOnTopKeepsTheWindowAboveAnActiveOneWithoutRecreatingIt) {
    StoreSettings("Left=100\nTop=80\n");
    ASSERT_TRUE(Start());
    const XWindow id = window_;
    ASSERT_TRUE(Activated(window_));
    x_->PressKey("s");
    EXPECT_TRUE(Came([&] { return Has(x_->WmState(window_), "_NET_WM_STATE_ABOVE"); },
                     "the window's state above the others"));
    EXPECT_EQ(x_->FindWindows("Vistrel"), std::vector<XWindow>{id});

    const XWindow other = x_->CreateWindow("Other", {50, 50, 750, 650});
    ASSERT_TRUE(Came([&] { return x_->FrameExtents(other)[2] > 0; }, "the other window framed"));
    // Activated, so raised as far as its layer lets it.
    ASSERT_TRUE(Activated(other));
    const std::vector<XWindow> stack = x_->Stacking();
    const auto ours = std::find(stack.begin(), stack.end(), id);
    const auto theirs = std::find(stack.begin(), stack.end(), other);
    ASSERT_NE(ours, stack.end());
    ASSERT_NE(theirs, stack.end());
    EXPECT_GT(ours, theirs) << "ours is above the active window";

    ASSERT_TRUE(Activated(id));
    x_->PressKey("s");
    EXPECT_TRUE(Came([&] { return !Has(x_->WmState(id), "_NET_WM_STATE_ABOVE"); },
                     "the window's state no longer above the others"));
    EXPECT_FALSE(Has(x_->WmState(id), "_NET_WM_STATE_ABOVE"));
}

TEST_F(Managed, StartsOnTopWhenStoredSoAndEscapeSavesTheOuterBounds) {
    StoreSettings("OnTop=1\nLeft=120\nTop=90\nWidth=500\nHeight=400\n");
    ASSERT_TRUE(Start());
    EXPECT_TRUE(Came([&] { return Has(x_->WmState(window_), "_NET_WM_STATE_ABOVE"); },
                     "the window's state above the others"));
    ASSERT_TRUE(Activated(window_));
    x_->PressKey("Escape");
    EXPECT_EQ(program_->Wait(), 0);
    QSettings stored(QString::fromStdString(SettingsFile().string()), QSettings::IniFormat);
    EXPECT_EQ(stored.value("OnTop").toString(), "1");
    EXPECT_EQ(stored.value("Left").toString(), "120");
    EXPECT_EQ(stored.value("Top").toString(), "90");
    EXPECT_EQ(stored.value("Width").toString(), "500");
    EXPECT_EQ(stored.value("Height").toString(), "400");
}

TEST_F(Managed, TheAboutDialogIsCentredByItsWholeFrame) {
    StoreSettings("Left=100\nTop=80\n");
    ASSERT_TRUE(Start());
    ASSERT_TRUE(Activated(window_));
    x_->PressKey("F1");
    const XWindow about = x_->FindWindow("About this program");
    ASSERT_NE(about, 0u);
    ExpectAboutCentredByItsFrame(about);
    CloseAbout(about);
}

// The window manager frames the dialog long after it was shown (a busy
// machine): it is centred by its frame all the same, once the frame comes.
TEST_F(Managed, TheAboutDialogIsCentredByAFrameThatCameLate) {
    const char* wm = std::getenv("VISTREL_WM_PID");
    ASSERT_TRUE(wm) << "scripts/with-xvfb --wm names the window manager's process";
    const pid_t openbox = std::atoi(wm);
    StoreSettings("Left=100\nTop=80\n");
    ASSERT_TRUE(Start());
    ASSERT_TRUE(Activated(window_));
    ASSERT_EQ(kill(openbox, SIGSTOP), 0);
    x_->PressKey("F1");
    // Shown by the program, waiting for the stopped window manager to map it.
    const bool shown = testing::WaitFor([&] { return x_->WindowExists("About this program"); });
    // The fault: the window manager frames the dialog 3 s late. Until it runs
    // again nothing maps the dialog, since the manager takes every map request.
    constexpr auto kFrameComesLate = std::chrono::seconds(3);
    const bool unmapped = shown && testing::WatchThatNothingHappens(kFrameComesLate, [&] {
                              return !x_->FindWindows("About this program").empty();
                          });
    ASSERT_EQ(kill(openbox, SIGCONT), 0);
    ASSERT_TRUE(shown) << testing::NeverCame("the About dialog asking to be shown");
    EXPECT_TRUE(unmapped) << "the dialog was mapped while the window manager was stopped";
    const XWindow about = x_->FindWindow("About this program");
    ASSERT_NE(about, 0u);
    ExpectAboutCentredByItsFrame(about);
    CloseAbout(about);
}

// Once the user has moved the dialog, it stays where the user put it.
TEST_F(Managed, TheAboutDialogStaysWhereTheUserMovedIt) {
    StoreSettings("Left=100\nTop=80\n");
    ASSERT_TRUE(Start());
    ASSERT_TRUE(Activated(window_));
    x_->PressKey("F1");
    const XWindow about = x_->FindWindow("About this program");
    ASSERT_NE(about, 0u);
    ASSERT_TRUE(Came([&] { return CentredByItsFrame(about); }, "the About dialog centred"));
    x_->MoveWindow(about, 40, 60);
    ASSERT_TRUE(Came([&] { return !CentredByItsFrame(about); }, "the About dialog moved"));
    const Rect moved = FrameOf(about);
    EXPECT_TRUE(testing::WatchThatNothingHappens(std::chrono::seconds(1), [&] {
        return !(FrameOf(about) == moved);
    })) << "the dialog left the place the user moved it to";
    CloseAbout(about);
}

// A very large window and back: the program gives the big pictures' memory back.
// Each figure is read once the program has done the work it tells of: the first
// after the view shows its picture, the large one once the window is large and
// the program holds the pictures for it, the last once the window is small again
// and the view shows its picture at that size. The memory given back is waited
// for too (the program frees it after the pass at the small size): a program
// that keeps it never gets there.
TEST_F(Managed, MemoryComesBackAfterAVeryLargeWindow) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer holds freed memory in quarantine";
#endif
    StoreSettings("Left=100\nTop=80\nInterpolate=1\nMagnification=4\n");
    ASSERT_TRUE(Start());
    const Point p{1000, 800};  // the view's source clear of the window
    PointAt(p.x, p.y);
    const Rect screen{0, 0, x_->ScreenWidth(), x_->ScreenHeight()};
    auto interpolated = [&](const Rect& view) {
        Bitmap area = PatternArea(ExpectedSource(p, view.Width(), view.Height(), 4, screen));
        Bitmap expected(view.Width(), view.Height());
        FilteredRescale(area, expected, Lanczos3Kernel, 3.0f, RescalePath::Reference);
        return expected;
    };
    ASSERT_TRUE(Came([&] { return OuterRect().Width() == 544; }, "the window at its first size"));
    ASSERT_TRUE(Shows(ViewRect(), interpolated(ViewRect())));
    const long before = testing::ResidentKb(program_->pid());
    x_->ResizeWindow(window_, 5000, 5000);
    long large = 0;
    EXPECT_TRUE(Came(
        [&] {
            large = testing::ResidentKb(program_->pid());
            return x_->ClientRect(window_).Width() > 4000 && large > before + 50 * 1024;
        },
        "the large window's pictures in memory"))
        << "the large window did not take effect";
    x_->ResizeWindow(window_, 544 - 2, 429 - 2);  // near its first size, so it changes
    ASSERT_TRUE(
        Came([&] { return x_->ClientRect(window_).Width() == 544 - 2; }, "the window small again"));
    ASSERT_TRUE(Shows(ViewRect(), interpolated(ViewRect())));
    long after = 0;
    EXPECT_TRUE(
        Came([&] { return (after = testing::ResidentKb(program_->pid())) <= before + 10 * 1024; },
             "the memory given back"));
    std::printf("resident memory: %ld kB, %ld kB at 5000 x 5000, %ld kB after\n", before, large,
                after);
    ASSERT_GT(large, before + 50 * 1024) << "the large window did not take effect";
    EXPECT_LE(after, before + 10 * 1024);
    EXPECT_TRUE(program_->Running());
}

}  // namespace
}  // namespace vistrel::e2e
