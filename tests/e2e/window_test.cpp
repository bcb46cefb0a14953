// The window under a real window manager (openbox): bounds, minimum size, stay on top.
#include <gtest/gtest.h>

#include <QSettings>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "tests/support/process_stats.h"
#include "tests/support/program_fixture.h"

namespace vistrel::e2e {
namespace {

bool Has(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

class Managed : public ProgramTest {};

TEST_F(Managed, StoredBoundsAreTheOuterBounds) {
    StoreSettings("Left=100\nTop=80\nWidth=600\nHeight=450\n");
    ASSERT_TRUE(Start());
    const std::vector<long> e = x_->FrameExtents(window_);
    EXPECT_GT(e[2], 0) << "openbox draws a title bar";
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

TEST_F(Managed, NeverSmallerThan150By150Outside) {
    StoreSettings("Left=100\nTop=80\n");
    ASSERT_TRUE(Start());
    x_->ResizeWindow(window_, 20, 20);
    Settle(400);
    const Rect outer = OuterRect();
    EXPECT_EQ(outer.Width(), 150);
    EXPECT_EQ(outer.Height(), 150);
}

TEST_F(Managed, StayOnTopKeepsTheWindowAboveAnActiveOneWithoutRecreatingIt) {
    StoreSettings("Left=100\nTop=80\n");
    ASSERT_TRUE(Start());
    const XWindow id = window_;
    x_->Activate(window_);
    Settle(300);
    x_->PressKey("s");
    Settle(400);
    EXPECT_TRUE(Has(x_->WmState(window_), "_NET_WM_STATE_ABOVE"));
    EXPECT_EQ(x_->FindWindow("Vistrel", std::chrono::seconds(2)), id);

    const XWindow other = x_->CreateWindow("Other", {50, 50, 750, 650});
    Settle(300);
    x_->Activate(other);
    Settle(400);
    const std::vector<XWindow> stack = x_->Stacking();
    const auto ours = std::find(stack.begin(), stack.end(), id);
    const auto theirs = std::find(stack.begin(), stack.end(), other);
    ASSERT_NE(ours, stack.end());
    ASSERT_NE(theirs, stack.end());
    EXPECT_GT(ours, theirs) << "ours is above the active window";

    x_->Activate(id);
    Settle(300);
    x_->PressKey("s");
    Settle(400);
    EXPECT_FALSE(Has(x_->WmState(id), "_NET_WM_STATE_ABOVE"));
}

TEST_F(Managed, StartsOnTopWhenStoredSoAndEscapeSavesTheOuterBounds) {
    StoreSettings("OnTop=1\nLeft=120\nTop=90\nWidth=500\nHeight=400\n");
    ASSERT_TRUE(Start());
    EXPECT_TRUE(Has(x_->WmState(window_), "_NET_WM_STATE_ABOVE"));
    x_->Activate(window_);
    Settle(300);
    x_->PressKey("Escape");
    EXPECT_EQ(program_->Wait(std::chrono::seconds(5)), 0);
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
    x_->Activate(window_);
    Settle(300);
    x_->PressKey("F1");
    const XWindow about = x_->FindWindow("About this program", std::chrono::seconds(3));
    ASSERT_NE(about, 0u);
    // The window manager frames it, then it is centred again: wait for that (a
    // busy machine may take seconds), then look.
    std::vector<long> e;
    Rect frame;
    auto centred = [&] {
        const Rect c = x_->ClientRect(about);
        e = x_->FrameExtents(about);
        frame = {c.left - int(e[0]), c.top - int(e[2]), c.right + int(e[1]), c.bottom + int(e[3])};
        // Twice the centre, so odd sizes compare exactly within one pixel.
        return e[2] > 0 && std::abs(frame.left + frame.right - x_->ScreenWidth()) <= 1 &&
               std::abs(frame.top + frame.bottom - x_->ScreenHeight()) <= 1;
    };
    for (int i = 0; i < 50 && !centred(); ++i) Settle(100);
    ASSERT_GT(e[2], 0) << "openbox frames the dialog";
    EXPECT_NEAR(frame.left + frame.right, x_->ScreenWidth(), 1);
    EXPECT_NEAR(frame.top + frame.bottom, x_->ScreenHeight(), 1);
    x_->Focus(about);
    x_->PressKey("Escape");
}

// A very large window and back: the program gives the big pictures' memory back.
TEST_F(Managed, MemoryComesBackAfterAVeryLargeWindow) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer holds freed memory in quarantine";
#endif
    StoreSettings("Left=100\nTop=80\nInterpolate=1\nMagnification=4\n");
    ASSERT_TRUE(Start());
    PointAt(600, 500);
    Settle(500);
    const long before = testing::ResidentKb(program_->pid());
    x_->ResizeWindow(window_, 5000, 5000);
    Settle(1500);
    const long large = testing::ResidentKb(program_->pid());
    x_->ResizeWindow(window_, 544 - 2, 429 - 2);  // near its first size, so it changes
    Settle(1500);
    const long after = testing::ResidentKb(program_->pid());
    std::printf("resident memory: %ld kB, %ld kB at 5000 x 5000, %ld kB after\n", before, large,
                after);
    ASSERT_GT(large, before + 50 * 1024) << "the large window did not take effect";
    EXPECT_LE(after, before + 10 * 1024);
    EXPECT_TRUE(program_->Running());
}

}  // namespace
}  // namespace vistrel::e2e
