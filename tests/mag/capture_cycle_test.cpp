// The capture cycle over a screen that reports its changes: a pass when one
// comes, at most one a gate period, and no timer running while nothing changes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <functional>

#include "mag/magnifier_window.h"
#include "tests/support/form_rig.h"

namespace vistrel {
namespace {

class CaptureCycle : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(rig_.settings.Valid());
        screen_.reportsChanges = true;
    }

    // Shown, its first pass made, and resting once the gate timer has ticked.
    std::unique_ptr<MagnifierWindow> MakeResting() {
        auto form = rig_.Make();
        EXPECT_TRUE(form->FollowsChanges());
        form->show();
        EXPECT_TRUE(RunUntil([&] { return !Gate(*form)->isActive(); }))
            << "the gate timer never ticked";
        EXPECT_TRUE(screen_.waiting) << "not resting";
        return form;
    }

    static QTimer* Gate(const MagnifierWindow& form) { return form.Timers().captureGateTimer; }

    // The gate timer's tick, without waiting for it.
    static void Tick(MagnifierWindow& form) {
        ASSERT_TRUE(Gate(form)->isActive()) << "the gate is not closed";
        Gate(form)->stop();
        form.ReopenCaptureGate();
    }

    // Runs the event loop until `done` holds, up to 5 s.
    static bool RunUntil(const std::function<bool()>& done) {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < 5000)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        return done();
    }

    testing::FormRig rig_;
    testing::FakeScreen& screen_ = rig_.screen;
};

TEST_F(CaptureCycle, RestsWithNoTimerRunningAndAChangePassesAtOnce) {
    auto form = MakeResting();
    EXPECT_FALSE(form->Timers().captureTimer->isActive());
    EXPECT_FALSE(Gate(*form)->isActive());
    const int captures = screen_.captures;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 200) QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(screen_.captures, captures) << "a pass with nothing changed";

    screen_.cursor = {300, 200};
    screen_.Change();
    EXPECT_EQ(screen_.captures, captures + 1) << "no pass at the report";
    EXPECT_EQ(form->Controls().positionReadout->text(), "300, 200");
    // The gate is closed for one period from the pass, once.
    EXPECT_TRUE(Gate(*form)->isActive());
    EXPECT_TRUE(Gate(*form)->isSingleShot());
    EXPECT_EQ(Gate(*form)->interval(), 35);
    EXPECT_FALSE(form->Timers().captureTimer->isActive());
    EXPECT_FALSE(screen_.waiting);
    // Nothing more came: after the gate's tick the window rests again.
    ASSERT_TRUE(RunUntil([&] { return !Gate(*form)->isActive(); }));
    EXPECT_TRUE(screen_.waiting);
    EXPECT_EQ(screen_.captures, captures + 1);
}

// Changes that come while the gate is closed, from the screen or the window,
// make one pass when it reopens, showing the latest of them.
TEST_F(CaptureCycle, ChangesWhileTheGateIsClosedMakeOnePassWhenItReopens) {
    const struct {
        const char* what;
        std::function<void(MagnifierWindow&)> change;
        const char* position;  // the read-out after the reopening's pass
    } cases[] = {
        {"the pointer moves",
         [&](MagnifierWindow&) {
             for (int x = 100; x <= 140; x += 10) {
                 screen_.cursor = {x, 60};
                 screen_.Change();
             }
         },
         "140, 60"},
        {"the colour's form", [&](MagnifierWindow& form) { form.ToggleColourForm(); }, "20, 20"},
    };
    for (const auto& c : cases) {
        auto form = MakeResting();
        screen_.cursor = {20, 20};
        screen_.Change();  // a pass, and the gate is closed
        const int captures = screen_.captures;
        c.change(*form);
        EXPECT_EQ(screen_.captures, captures) << c.what << ": a pass through the closed gate";
        Tick(*form);
        EXPECT_EQ(screen_.captures, captures + 1) << c.what;
        EXPECT_EQ(form->Controls().positionReadout->text(), c.position) << c.what;
        EXPECT_FALSE(screen_.waiting) << c.what;
        Tick(*form);
        EXPECT_EQ(screen_.captures, captures + 1) << c.what << ": a pass for nothing";
        EXPECT_TRUE(screen_.waiting) << c.what;
        EXPECT_FALSE(Gate(*form)->isActive()) << c.what;
    }
}

// What the window changes itself is shown at once, with no report from the screen.
TEST_F(CaptureCycle, AChangeInTheWindowPassesAtOnce) {
    const struct {
        const char* what;
        std::function<void(MagnifierWindow&)> change;
    } cases[] = {
        {"the zoom", [](MagnifierWindow& f) { f.Controls().ZoomButtonFor(8)->setChecked(true); }},
        {"interpolate", [](MagnifierWindow& f) { f.Controls().interpolateBox->setChecked(true); }},
        {"the marker", [](MagnifierWindow& f) { f.Controls().showCursorBox->setChecked(true); }},
        {"the colour's form", [](MagnifierWindow& f) { f.ToggleColourForm(); }},
        {"the size", [](MagnifierWindow& f) { f.resize(f.size() + QSize(40, 30)); }},
    };
    for (const auto& c : cases) {
        auto form = MakeResting();
        const Bitmap before = form->ViewBitmap();
        const QString colour = form->Controls().colourReadout->text();
        const int captures = screen_.captures;
        c.change(*form);
        EXPECT_GT(screen_.captures, captures) << c.what;
        EXPECT_TRUE(Gate(*form)->isActive()) << c.what;
        const Bitmap& after = form->ViewBitmap();
        const bool viewChanged =
            after.Width() != before.Width() || after.Height() != before.Height() ||
            testing::Rgb(after, after.Width() / 2 + 5, after.Height() / 2 + 20) !=
                testing::Rgb(before, before.Width() / 2 + 5, before.Height() / 2 + 20) ||
            testing::Rgb(after, 0, 0) != testing::Rgb(before, 0, 0);
        EXPECT_TRUE(viewChanged || form->Controls().colourReadout->text() != colour)
            << c.what << ": the pass showed nothing new";
    }
}

TEST_F(CaptureCycle, NoPassWhileMinimisedAndOneWhenRestored) {
    auto form = MakeResting();
    form->showMinimized();
    QApplication::processEvents();
    const int captures = screen_.captures, reads = screen_.cursorReads;
    screen_.cursor = {400, 300};
    screen_.Change();
    EXPECT_EQ(screen_.captures, captures);
    EXPECT_EQ(screen_.cursorReads, reads);
    EXPECT_FALSE(Gate(*form)->isActive());
    EXPECT_FALSE(form->Timers().captureTimer->isActive());
    form->showNormal();
    QApplication::processEvents();
    EXPECT_EQ(screen_.captures, captures + 1);
    EXPECT_EQ(form->Controls().positionReadout->text(), "400, 300");
}

TEST_F(CaptureCycle, TheWindowStopsTheReportsWhenItGoes) {
    {
        auto form = MakeResting();
        ASSERT_TRUE(screen_.receiver);
    }
    EXPECT_FALSE(screen_.receiver);
    EXPECT_FALSE(screen_.waiting);
}

}  // namespace
}  // namespace vistrel
