// The main window on the offscreen platform, over a synthetic screen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>

#include "logic/pass_geometry.h"
#include "mag/magnifier_window.h"
#include "tests/support/form_rig.h"
#include "tests/support/wait.h"

namespace vistrel {
namespace {

using testing::FakeScreen;
using testing::PatternRgb;
using testing::Rgb;

// Each test makes its own window through the rig. StoreSettings writes the general settings first,
// so a window made afterwards starts from them.
class Form : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(rig_.settings.Valid()); }
    void StoreSettings(const std::string& general) { rig_.settings.WriteGeneral(general); }
    std::unique_ptr<MagnifierWindow> Make() { return rig_.Make(); }

    testing::FormRig rig_;
    FakeScreen& screen_ = rig_.screen;
};

// The read-outs stay blank until show runs the first pass. Then the gate closes, and its timer
// runs at 35 ms.
TEST_F(Form, ReadoutsAreEmptyUntilTheFirstPassWhichShowRuns) {
    auto form = Make();
    EXPECT_TRUE(form->Controls().colourReadout->text().isEmpty());
    EXPECT_TRUE(form->Controls().positionReadout->text().isEmpty());
    EXPECT_TRUE(form->Controls().colourSwatch->findChildren<QWidget*>().isEmpty());
    screen_.cursor = {300, 200};
    form->show();  // the first pass runs while the window is being shown
    EXPECT_EQ(screen_.captures, 1);
    EXPECT_EQ(form->Controls().positionReadout->text(), "300, 200");
    // In the fake screen's colour, blue is built from the high bits of x and y; 300 >> 8 is 1 and
    // 200 >> 8 is 0, so blue is 1.
    EXPECT_EQ(form->Controls().colourReadout->text(), "RGB: 44,200,1");  // 300 = 0x12C
    EXPECT_EQ(form->Controls().colourSwatch->palette().color(QPalette::Window), QColor(44, 200, 1));
    EXPECT_EQ(form->Timers().captureGateTimer->interval(), 35);
    EXPECT_TRUE(form->Scheduler().GateClosed());
}

// After a pass the gate is closed. CaptureIfDue does nothing until ReopenCaptureGate, and then
// exactly one pass runs before the gate closes again.
TEST_F(Form, PassesNeedAGateTickBetweenThem) {
    auto form = Make();
    form->show();
    const int after = screen_.captures;
    form->CaptureIfDue();
    form->CaptureIfDue();
    EXPECT_EQ(screen_.captures, after) << "no gate tick yet";
    form->ReopenCaptureGate();
    form->CaptureIfDue();
    EXPECT_EQ(screen_.captures, after + 1);
    form->CaptureIfDue();
    EXPECT_EQ(screen_.captures, after + 1);
}

// The two timers wake the program once a period, together, and every period
// still makes a pass: the gate tick comes in the same wake-up, before or after.
TEST_F(Form, TimersFallDueTogetherAndEveryTickPasses) {
    auto form = Make();
    QTimer* gate = form->Timers().captureGateTimer;
    QTimer* pass = form->Timers().captureTimer;
    // Shown a while after it was made, as after a slow start: once a timer the
    // window started when it was made has run for a while.
    QTimer* early = gate->isActive() ? gate : pass;
    // One of the two timers already runs from construction; show must start the other.
    ASSERT_TRUE(early->isActive()) << "no timer runs before the window shows";
    // Waits until at least 12 ms of that timer's period have gone.
    ASSERT_TRUE(testing::WaitFor([&] { return early->remainingTime() <= early->interval() - 12; }))
        << testing::NeverCame("12 ms gone on the timer started when the window was made");
    form->show();
    ASSERT_TRUE(gate->isActive() && pass->isActive());
    EXPECT_EQ(gate->interval(), pass->interval());
    // Started in the same call, so due within the same wake-up. Read between two
    // readings of the other, so that a pause between the calls widens the
    // bracket; a quarter period allows for a pause between the two starts too.
    const int together = gate->interval() / 4;
    const int passBefore = pass->remainingTime();
    const int gateNow = gate->remainingTime();
    const int passAfter = pass->remainingTime();
    // The gate's remaining time must lie between the pass timer's two readings, widened by that
    // margin.
    EXPECT_GE(gateNow, passAfter - together);
    EXPECT_LE(gateNow, passBefore + together);

    int ticks = 0;
    // Each pass-timer tick moves the pointer one pixel, so no tick's pass can be skipped as
    // unchanged.
    QObject::connect(pass, &QTimer::timeout, [&] {
        ++ticks;
        screen_.cursor.x += 1;  // a moving pointer: no pass may be skipped as unchanged
    });
    const int before = screen_.captures;
    QElapsedTimer clock;
    clock.start();
    // Each call may wait up to 50 ms for events; the whole loop gives up after 10 s.
    while (ticks < 10 && clock.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    ASSERT_EQ(ticks, 10);
    // The pointer moves after each pass is made, so each tick's pass is a capture.
    EXPECT_GE(screen_.captures - before, ticks - 1);
}

// While minimised, an open gate still leads to no pointer read and no capture.
TEST_F(Form, NoPassAndNoPointerReadWhileMinimised) {
    auto form = Make();
    form->showMinimized();
    QApplication::processEvents();
    const int reads = screen_.cursorReads, captures = screen_.captures;
    ASSERT_FALSE(form->Scheduler().GateClosed());
    form->CaptureIfDue();
    EXPECT_EQ(screen_.cursorReads, reads);
    EXPECT_EQ(screen_.captures, captures);
}

// Each view pixel (i, j) must show the source pixel at src.left + i * srcWidth / w, src.top + j *
// srcHeight / h, with integer division. Every 5th column and 7th row are sampled.
TEST_F(Form, PlainViewMapsBlocksOfSourcePixels) {
    auto form = Make();
    screen_.cursor = {512, 384};
    form->show();
    const Bitmap& view = form->ViewBitmap();
    ASSERT_EQ(view.Width(), form->Controls().zoomView->width());
    const int w = view.Width(), h = view.Height();
    const Rect src = ComputePassGeometry({512, 384}, w, h, 6, {0, 0, 1024, 768}).sourceRect;
    for (int j = 0; j < h; j += 7)
        for (int i = 0; i < w; i += 5)
            ASSERT_EQ(Rgb(view, i, j),
                      PatternRgb(src.left + i * src.Width() / w, src.top + j * src.Height() / h))
                << i << "," << j;
}

// The marker's tip is at the view's centre: black at the tip, white 5 right and 20 down. Without
// the marker that point keeps the pattern's colour, which is not white.
TEST_F(Form, MarkerOnlyWhenShowCursorIsTicked) {
    auto form = Make();
    form->show();
    const Bitmap& view = form->ViewBitmap();
    const Point tip{view.Width() / 2, view.Height() / 2};
    const std::uint32_t bare = Rgb(view, tip.x + 5, tip.y + 20);
    EXPECT_NE(bare, 0xffffffu);
    form->Controls().showCursorBox->setChecked(true);
    EXPECT_TRUE(form->State().showCursor);
    // CaptureAround forces a pass at the given point, so the new option shows at once.
    form->CaptureAround(screen_.cursor.x, screen_.cursor.y);
    EXPECT_EQ(Rgb(view, tip.x, tip.y), 0u);                  // outline at the tip
    EXPECT_EQ(Rgb(view, tip.x + 5, tip.y + 20), 0xffffffu);  // filled white
    form->Controls().showCursorBox->setChecked(false);
    form->CaptureAround(screen_.cursor.x, screen_.cursor.y);
    EXPECT_EQ(Rgb(view, tip.x + 5, tip.y + 20), bare);
}

// ToggleColourForm changes only the state; the text follows at the next pass. A point off every
// display reads black, yet its position is still shown.
TEST_F(Form, HexReadoutFlipsAtTheNextPass) {
    auto form = Make();
    screen_.cursor = {255, 128};
    form->show();
    EXPECT_EQ(form->Controls().colourReadout->text(), "RGB: 255,128,0");
    form->ToggleColourForm();
    EXPECT_EQ(form->Controls().colourReadout->text(), "RGB: 255,128,0")
        << "unchanged until the next pass";
    form->CaptureAround(255, 128);
    EXPECT_EQ(form->Controls().colourReadout->text(), "#FF8000");
    form->ToggleColourForm();
    form->CaptureAround(-5, 100);
    EXPECT_EQ(form->Controls().colourReadout->text(), "RGB: 0,0,0");
    EXPECT_EQ(form->Controls().positionReadout->text(), "-5, 100");
}

// At the smallest outer size and zoom code 30, a pointer above the display leaves an empty source.
// The view is filled with the panel's colour, and nothing is thrown.
TEST_F(Form, EmptySourceFillsTheViewAndRaisesNothing) {
    auto form = Make();
    form->show();
    form->resize(QSize(150, 150) - (form->WindowOuterSize() - form->size()));
    // the smallest outer size gives the smallest view: 113 x 29
    ASSERT_EQ(form->Controls().zoomView->size(), QSize(113, 29));
    form->Controls().ZoomButtonFor(30)->setChecked(true);
    form->Controls().interpolateBox->setChecked(true);
    screen_.cursor = {5, -3};
    EXPECT_NO_THROW(form->CaptureAround(5, -3));
    const QColor panel = form->Controls().viewPanel->palette().color(QPalette::Window);
    // The alpha of panel.rgb() is masked off, to compare against the 24-bit view pixel.
    EXPECT_EQ(Rgb(form->ViewBitmap(), 50, 10), panel.rgb() & 0xffffffu);
    EXPECT_EQ(form->Controls().positionReadout->text(), "5, -3");
}

// While capturing fails, the view shows the screen's Problem text; the next good pass clears it.
TEST_F(Form, FailedCaptureSaysSoInTheView) {
    auto form = Make();
    screen_.broken = true;
    form->show();
    EXPECT_EQ(form->Controls().zoomView->Message(), "No screen here.");
    screen_.broken = false;
    form->CaptureAround(10, 10);
    EXPECT_TRUE(form->Controls().zoomView->Message().isEmpty());
}

TEST_F(Form, ResizeLayout) {
    auto form = Make();
    form->show();
    const struct {
        QSize outer, viewPanel, zoomView;
        int aboutButtonLeft, positionReadoutLeft;
    } cases[] = {{{544, 429}, {522, 324}, {507, 308}, 515, 419},
                 {{150, 150}, {128, 45}, {113, 29}, 121, 25}};
    // The frame is the outer size minus the client size. resize takes a client size, while the
    // expected layouts are given for outer sizes.
    const QSize frame = form->WindowOuterSize() - form->size();
    for (const auto& c : cases) {
        form->resize(c.outer - frame);  // the offsets apply to the outer size
        EXPECT_EQ(form->Controls().viewPanel->size(), c.viewPanel);
        EXPECT_EQ(form->Controls().zoomView->size(), c.zoomView);
        EXPECT_EQ(form->ViewBitmap().Width(), c.zoomView.width());
        EXPECT_EQ(form->ViewBitmap().Height(), c.zoomView.height());
        EXPECT_EQ(form->Controls().aboutButton->x(), c.aboutButtonLeft);
        EXPECT_EQ(form->Controls().positionReadout->x(), c.positionReadoutLeft);
        // Its designed height, 60 at 120 ppi, is rescaled like every control's.
        const int panelHeight = std::map<int, int>{{96, 48}, {120, 60}, {144, 72}}.at(form->Ppi());
        EXPECT_EQ(form->Controls().controlPanel->geometry(),
                  QRect(0, form->height() - panelHeight, form->width(), panelHeight));
    }
    // A resize below the minimum ends at an outer size of 150 x 150.
    form->resize(100, 90);
    EXPECT_EQ(form->WindowOuterSize(), QSize(150, 150)) << "never below 150 x 150 outer";
}

// Stored codes 7 and -2 are not zoom codes, so the window falls back to code 6. The stay-on-top
// window flag follows the stored OnTop value.
TEST_F(Form, StartUpSelectsTheStoredZoomAndTicksTheStoredBoxes) {
    const struct {
        const char* file;
        int code;
        int button;  // the code of the zoom button selected
        bool onTop, interpolate, cursor;
        int topMostRequestsAfterShow;
    } cases[] = {
        {"", 6, 6, false, false, false, 0},
        {"Magnification=30\n", 30, 30, false, false, false, 0},
        {"Magnification=7\n", 6, 6, false, false, false, 0},
        {"Magnification=-2\n", 6, 6, false, false, false, 0},
        {"Magnification=3\nInterpolate=1\n", 3, 3, false, true, false, 0},
        {"OnTop=1\nCursor=1\nMagnification=18\n", 18, 18, true, false, true, 2},
    };
    for (const auto& c : cases) {
        StoreSettings(c.file);
        // The stacking counter is reset per case, so only this window's requests are counted.
        rig_.stacking.requests = 0;
        auto form = Make();
        EXPECT_EQ(form->State().zoomCode, c.code) << c.file;
        EXPECT_TRUE(form->Controls().ZoomButtonFor(c.button)->isChecked()) << c.file;
        EXPECT_EQ(form->Controls().stayOnTopBox->isChecked(), c.onTop);
        EXPECT_EQ(form->Controls().interpolateBox->isChecked(), c.interpolate);
        EXPECT_EQ(form->Controls().showCursorBox->isChecked(), c.cursor);
        EXPECT_EQ(form->State().stayOnTop, c.onTop);
        EXPECT_EQ(form->State().interpolate, c.interpolate);
        EXPECT_EQ(form->State().showCursor, c.cursor);
        form->show();
        EXPECT_EQ(rig_.stacking.requests, c.topMostRequestsAfterShow) << c.file;
        EXPECT_EQ(form->windowFlags().testFlag(Qt::WindowStaysOnTopHint), c.onTop);
    }
}

// The stored code 7 comes back as 6. Left and Top are saved as stored; Width and Height take the
// designed 544 x 429.
TEST_F(Form, DestructionSavesTheStateAndABadCodeComesBackAsSix) {
    StoreSettings("Magnification=7\nLeft=20\nTop=30\n");
    {
        auto form = Make();
        form->show();
    }
    EXPECT_EQ(rig_.settings.Stored()["Magnification"], "6") << "the unknown code is saved as x3";
    {
        auto form = Make();
        form->show();
        form->Controls().stayOnTopBox->setChecked(true);
        form->Controls().showCursorBox->setChecked(true);
        form->Controls().ZoomButtonFor(18)->setChecked(true);
    }
    const std::map<std::string, std::string> expected = {
        {"OnTop", "1"}, {"Interpolate", "0"}, {"Cursor", "1"},  {"Magnification", "18"},
        {"Left", "20"}, {"Top", "30"},        {"Width", "544"}, {"Height", "429"}};
    EXPECT_EQ(rig_.settings.Stored(), expected);
}

// The saved width and height are the outer size after a border drag, 640 x 480, not the client
// size.
TEST_F(Form, TheSavedSizeIsTheOuterSizeAfterTheUserResized) {
    StoreSettings("Width=500\nHeight=400\n");
    auto form = Make();
    form->show();
    EXPECT_EQ(form->WindowOuterSize(), QSize(500, 400));
    const QSize frame = form->WindowOuterSize() - form->size();
    form->resize(QSize(640, 480) - frame);  // as a drag of the border would
    EXPECT_EQ(form->CurrentStoredWindow().width, 640);
    EXPECT_EQ(form->CurrentStoredWindow().height, 480);
}

// Setting zoomCode to 99 directly shows whether a click on the already checked button runs the
// handler again; a click on another button must still set its code.
TEST_F(Form, ClickingTheCheckedZoomButtonChangesNothing) {
    auto form = Make();
    form->Controls().ZoomButtonFor(4)->setChecked(true);
    EXPECT_EQ(form->State().zoomCode, 4);
    form->State().zoomCode = 99;  // would be overwritten if the handler ran again
    form->Controls().ZoomButtonFor(4)->click();
    EXPECT_EQ(form->State().zoomCode, 99);
    form->Controls().ZoomButtonFor(3)->click();
    EXPECT_EQ(form->State().zoomCode, 3);
}

// A pass over a screen that did not change is skipped; anything that could
// change the picture (the pointer, the screen, the view, the options) is not.
TEST_F(Form, PassesRestWhileNothingChanges) {
    auto form = Make();
    form->show();
    // Reopens the gate before each CaptureIfDue, so every call is one due pass.
    auto pass = [&] {
        form->ReopenCaptureGate();
        form->CaptureIfDue();
    };
    pass();
    const Bitmap first = form->ViewBitmap();
    screen_.still = true;
    const int before = screen_.captures;
    for (int i = 0; i < 5; ++i) pass();
    EXPECT_EQ(screen_.captures, before) << "a still screen under a still pointer";
    EXPECT_EQ(Rgb(form->ViewBitmap(), 10, 10), Rgb(first, 10, 10));
    const struct {
        const char* what;
        std::function<void()> change;
    } changes[] = {
        {"the pointer moves", [&] { screen_.cursor.x += 1; }},
        {"the screen changes", [&] { screen_.still = false; }},
        {"the zoom", [&] { form->Controls().ZoomButtonFor(8)->setChecked(true); }},
        {"interpolation", [&] { form->Controls().interpolateBox->setChecked(true); }},
        {"the marker", [&] { form->Controls().showCursorBox->setChecked(true); }},
        {"the view's size", [&] { form->resize(form->size() + QSize(10, 0)); }},
    };
    for (const auto& c : changes) {
        // Still is set again before each change, so the change flipping it off counts as the one
        // change.
        screen_.still = true;
        pass();
        const int captures = screen_.captures;
        c.change();
        pass();
        EXPECT_EQ(screen_.captures, captures + 1) << c.what;
    }
}

// What the screen reports is shown as a note over the picture, without the message that replaces
// it, and it is never written into the view bitmap.
TEST_F(Form, WhatTheScreenCannotTellIsOneLineOverThePicture) {
    auto form = Make();
    form->show();
    form->CaptureAround(300, 200);
    const Bitmap plain = form->ViewBitmap();
    screen_.remark = "This desktop does not tell programs where the pointer is.";
    form->CaptureAround(300, 200);
    EXPECT_EQ(form->Controls().zoomView->Note().toStdString(), screen_.remark);
    EXPECT_TRUE(form->Controls().zoomView->Message().isEmpty()) << "the picture is still shown";
    for (int x = 0; x < plain.Width(); x += 7)  // the note is painted, never copied
        ASSERT_EQ(Rgb(form->ViewBitmap(), x, 0), Rgb(plain, x, 0)) << x;
    screen_.remark.clear();
    form->CaptureAround(300, 200);
    EXPECT_TRUE(form->Controls().zoomView->Note().isEmpty());
}

// Running out of memory shows kOutOfMemory while the read-outs still update. The next good pass
// brings the view back at full width.
TEST_F(Form, APictureTooLargeForTheMemorySaysSoAndThePassesGoOn) {
    auto form = Make();
    form->show();
    screen_.outOfMemory = true;
    EXPECT_NO_THROW(form->CaptureAround(300, 200));
    EXPECT_EQ(form->Controls().zoomView->Message(), CapturePass::kOutOfMemory);
    EXPECT_EQ(form->Controls().positionReadout->text(), "300, 200") << "the read-outs go on";
    screen_.outOfMemory = false;
    form->CaptureAround(300, 200);
    EXPECT_TRUE(form->Controls().zoomView->Message().isEmpty());
    EXPECT_EQ(form->ViewBitmap().Width(), form->Controls().zoomView->width());
}

// The two displays span 2048 x 768, and any larger stored size is cut to that. std::stoll reads
// the saved text without the int range limit that std::stoi has.
TEST_F(Form, AHugeStoredSizeIsClampedToTheDesktopAndSavedSo) {
    screen_.displays = {{0, 0, 1024, 768}, {1024, 0, 2048, 768}};
    for (const char* file :
         {"Width=2147483647\n", "Height=16777216\n", "Width=30000\nHeight=30000\n"}) {
        StoreSettings(file);
        {
            auto form = Make();
            form->show();
            EXPECT_LE(form->WindowOuterSize().width(), 2048) << file;
            EXPECT_LE(form->WindowOuterSize().height(), 768) << file;
        }
        const auto stored = rig_.settings.Stored();
        EXPECT_LE(std::stoll(stored.at("Width")), 2048) << file;
        EXPECT_LE(std::stoll(stored.at("Height")), 768) << file;
    }
}

// At 150 x 150 outer, the position read-out lies under Show cursor. Images of that box's area,
// with and without text in the read-out, must be equal.
TEST_F(Form, AtNarrowWidthsTheCheckBoxesHideThePositionReadoutBeneathThem) {
    auto form = Make();
    form->show();
    const QSize frame = form->WindowOuterSize() - form->size();
    form->resize(QSize(150, 150) - frame);  // positionReadout slides left, under "Show cursor"
    const MagnifierControls& ui = form->Controls();
    ASSERT_TRUE(ui.positionReadout->geometry().intersects(ui.showCursorBox->geometry()));
    const QRect box = ui.showCursorBox->geometry();
    ui.positionReadout->clear();
    const QImage without = ui.controlPanel->grab(box).toImage();
    ui.positionReadout->setText(QStringLiteral("88888, 88888"));
    const QImage with = ui.controlPanel->grab(box).toImage();
    EXPECT_EQ(with, without) << "the read-out shows through the check box";
}

}  // namespace
}  // namespace vistrel
