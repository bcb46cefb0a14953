// The X11 screen's change reports, on a real X server: a receiver that waits
// hears, once, of a motion of the pointer (even one that ends where it began),
// a warp by another program, a drawing over the area last read and a change of
// cursor; of nothing else.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <X11/cursorfont.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "platform/screen/x11/x11_screen.h"
#include "tests/support/x_session.h"

namespace vistrel::e2e {
namespace {

class X11Changes : public ::testing::Test {
  protected:
    void SetUp() override {
        App();
        x_.MovePointer(50, 50);
        std::string whyNot;
        screen_ = CreateX11ScreenServices(&whyNot);
        ASSERT_TRUE(screen_) << whyNot;
        ASSERT_TRUE(screen_->SetChangeReceiver([this] { ++reports_; }));
    }

    // The event loop the reports come through.
    static QCoreApplication& App() {
        static int argc = 1;
        static char name[] = "e2e_tests";
        static char* argv[] = {name, nullptr};
        static QCoreApplication app(argc, argv);
        return app;
    }

    // As a pass does: the pointer, then the area around it.
    void Pass() {
        screen_->CursorPos();
        screen_->ForgetChanges();
        Bitmap image;
        ASSERT_TRUE(screen_->Capture(kArea, image));
    }

    // Runs the event loop until `count` reports came; false if they never did.
    bool ReportsCame(int count) {
        return testing::WaitFor([&] {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            return reports_ >= count;
        });
    }
    // Runs the event loop for `watch`; false if reports_ left `count` meanwhile.
    bool ReportsStay(int count, std::chrono::milliseconds watch) {
        return testing::WatchThatNothingHappens(watch, [&] {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            return reports_ != count;
        });
    }

    static constexpr Rect kArea{100, 100, 200, 200};
    // The least time from one pass to the next (the program's gate).
    static constexpr std::chrono::milliseconds kPassPeriod{35};
    XSession x_;
    std::unique_ptr<ScreenServices> screen_;
    int reports_ = 0;
};

const struct Change {
    const char* what;
    std::function<void(XSession&)> make;
    bool event;  // the server sends an event for it
} kChanges[] = {
    // The pointer is where it was when the slow look comes: only the raw
    // events tell of the motion.
    {"a motion that returns",
     [](XSession& x) {
         x.MovePointer(70, 60);
         x.MovePointer(50, 50);
     },
     true},
    // No raw events: the slow look finds the pointer elsewhere.
    {"a warp", [](XSession& x) { x.WarpPointer(400, 300); }, false},
    {"a drawing over the area read",
     [](XSession& x) {
         x.CreateWindow("over the area", {150, 150, 170, 170});
     },
     true},
    {"another cursor", [](XSession& x) { x.SetRootCursor(XC_crosshair); }, true},
};

TEST_F(X11Changes, AWaitingReceiverHearsOfEachChangeOnce) {
    for (const Change& c : kChanges) {
        x_.SetRootCursor(0);
        x_.MovePointer(50, 50);
        Pass();
        ASSERT_TRUE(screen_->WaitForChange()) << c.what << ": nothing happened yet";
        reports_ = 0;
        c.make(x_);
        EXPECT_TRUE(ReportsCame(1)) << testing::NeverCame(std::string("the report of ") + c.what);
        EXPECT_EQ(reports_, 1) << c.what;
        // Once: more of the same is not reported until the next wait (watched
        // past the slow look at the pointer).
        c.make(x_);
        x_.MovePointer(90, 80);
        EXPECT_TRUE(ReportsStay(1, std::chrono::milliseconds(700))) << c.what;
        EXPECT_EQ(reports_, 1) << c.what;
    }
}

TEST_F(X11Changes, NothingIsReportedWhileNothingShownChanges) {
    Pass();
    ASSERT_TRUE(screen_->WaitForChange());
    x_.CreateWindow("beside the area", {300, 300, 340, 340});
    // Watched while the slow look at the pointer comes twice.
    EXPECT_TRUE(ReportsStay(0, std::chrono::milliseconds(1200)));
    EXPECT_EQ(reports_, 0);
}

// Between passes nobody waits and the connection is not read; the next wait
// finds the events that came meanwhile, and does not wait.
TEST_F(X11Changes, AChangeThatCameBetweenPassesIsFoundByTheNextWait) {
    for (const Change& c : kChanges) {
        if (!c.event) continue;
        x_.SetRootCursor(0);
        x_.MovePointer(50, 50);
        Pass();
        c.make(x_);
        // Two round trips: the server has handled the change and then sent out
        // what it had to send (its events to the screen's connection among
        // them) before it answers the second.
        x_.Sync();
        x_.Sync();
        // Until the next pass (a pass period): nobody waits, nothing is reported.
        EXPECT_TRUE(ReportsStay(0, kPassPeriod)) << c.what;
        EXPECT_FALSE(screen_->WaitForChange()) << c.what;
    }
    EXPECT_EQ(reports_, 0);
    Pass();
    EXPECT_TRUE(screen_->WaitForChange()) << "all taken by the pass";
}

}  // namespace
}  // namespace vistrel::e2e
