// The keyboard and clipboard commands of the main window (offscreen platform).
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMessageBox>
#include <QSettings>
#include <QTemporaryDir>

#include "logic/pass_geometry.h"
#include "mag/magnifier_window.h"
#include "tests/support/form_rig.h"
#include "tests/support/modal_watch.h"

namespace vistrel {
namespace {

// Each test gets a freshly made window from the rig, which is shown and has focus put on the
// stay-on-top box, so a Press without a target lands on a control inside the window, as a real key
// would.
class Commands : public ::testing::Test {
  protected:
    void SetUp() override {
        // Stops the test before any window is made if the rig's settings store could not be set
        // up.
        ASSERT_TRUE(rig_.settings.Valid());
        form_ = rig_.Make();
        form_->show();
        form_->Controls().stayOnTopBox->setFocus();
    }
    // Destroys the window inside TearDown, while every fake in rig_ is still alive.
    void TearDown() override { form_.reset(); }

    // A key as the window system delivers it: key code, modifiers, typed text.
    void Press(int key, Qt::KeyboardModifiers mods, const QString& text, QWidget* to = nullptr) {
        // Only the press is sent, never a release, so every command checked below must act on the
        // press alone.
        QKeyEvent down(QEvent::KeyPress, key, mods, text);
        // Without a target the event goes to whichever widget holds focus, as the window system
        // would route it.
        QApplication::sendEvent(to ? to : form_->focusWidget(), &down);
    }

    testing::FormRig rig_;
    // These references bind into rig_ during construction, so they depend on rig_ being declared
    // above them.
    testing::FakeScreen& screen_ = rig_.screen;
    testing::FakeClipboard& clipboard_ = rig_.clipboard;
    // Declared after rig_, so even without TearDown the window would be destroyed before the fakes
    // it uses.
    std::unique_ptr<MagnifierWindow> form_;
};

// Each row presses one key and counts what it did: clipboard puts for the copy commands and opened
// modals for About. Any extra modifier must cancel the command; for example, Ctrl+Shift+C carries
// the same typed character as Ctrl+C but copies nothing.
TEST_F(Commands, KeyTable) {
    const Qt::KeyboardModifiers none = Qt::NoModifier, ctrl = Qt::ControlModifier,
                                shift = Qt::ShiftModifier, alt = Qt::AltModifier;
    const struct {
        const char* what;
        int key;
        Qt::KeyboardModifiers mods;
        QString text;
        // The expected numbers of clipboard puts and modal dialogs for one press.
        int copies, abouts;
    } cases[] = {
        {"Ctrl+C copies", Qt::Key_C, ctrl, "\x03", 1, 0},
        {"Ctrl+U copies", Qt::Key_U, ctrl, "\x15", 1, 0},
        {"F1 opens About", Qt::Key_F1, none, "", 0, 1},
        {"H opens About", Qt::Key_H, shift, "H", 0, 1},
        {"h opens About", Qt::Key_H, none, "h", 0, 1},
        {"Alt+H nothing: no typed character", Qt::Key_H, alt, "h", 0, 0},
        {"Alt+Shift+H nothing", Qt::Key_H, alt | shift, "H", 0, 0},
        {"Ctrl+Shift+C nothing", Qt::Key_C, ctrl | shift, "\x03", 0, 0},
        {"Ctrl+Alt+C nothing", Qt::Key_C, ctrl | alt, "", 0, 0},
        {"Alt+C nothing", Qt::Key_C, alt, "c", 0, 0},
        {"C nothing", Qt::Key_C, none, "c", 0, 0},
        {"Shift+F1 nothing", Qt::Key_F1, shift, "", 0, 0},
        {"Ctrl+F1 nothing", Qt::Key_F1, ctrl, "", 0, 0},
        {"Ctrl+H nothing", Qt::Key_H, ctrl, "\x08", 0, 0},
        {"Ctrl+Shift+U nothing", Qt::Key_U, ctrl | shift, "\x15", 0, 0},
    };
    for (const auto& c : cases) {
        // The put counter keeps growing across rows, so each row checks only its own difference.
        const int copies = clipboard_.puts;
        // Made fresh for each row, so it counts only the modals opened by this press.
        testing::ModalCounter modals;
        Press(c.key, c.mods, c.text);
        EXPECT_EQ(clipboard_.puts - copies, c.copies) << c.what;
        EXPECT_EQ(modals.opened, c.abouts) << c.what;
        // No modal may still be active once the press returns, so the next row starts from the
        // plain window.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << c.what;
    }
}

// Each row names a check box and the MagnifierState flag through pointers to members; the box must
// flip, the flag must follow it, and focus must move to the box. A plain, Alt- or Shift-modified
// letter all count.
TEST_F(Commands, AcceleratorsFocusAndToggleTheirBoxes) {
    const struct {
        int key;
        Qt::KeyboardModifiers mods;
        QString text;
        QCheckBox* MagnifierControls::*box;
        bool MagnifierState::*flag;
    } cases[] = {
        {Qt::Key_I, Qt::NoModifier, "i", &MagnifierControls::interpolateBox,
         &MagnifierState::interpolate},
        {Qt::Key_I, Qt::AltModifier, "i", &MagnifierControls::interpolateBox,
         &MagnifierState::interpolate},
        {Qt::Key_S, Qt::NoModifier, "s", &MagnifierControls::stayOnTopBox,
         &MagnifierState::stayOnTop},
        {Qt::Key_S, Qt::ShiftModifier, "S", &MagnifierControls::stayOnTopBox,
         &MagnifierState::stayOnTop},
    };
    for (const auto& c : cases) {
        // Focus starts on a zoom button each time, so the key never reaches the box directly and
        // the focus check means something.
        form_->Controls().ZoomButtonFor(8)->setFocus();
        QCheckBox* box = form_->Controls().*(c.box);
        const bool before = box->isChecked();
        Press(c.key, c.mods, c.text, form_->Controls().ZoomButtonFor(8));
        EXPECT_NE(box->isChecked(), before);
        EXPECT_EQ(form_->State().*(c.flag), box->isChecked());
        EXPECT_EQ(form_->focusWidget(), box);
    }
}

// The copy takes the view bitmap as drawn, marker included, even after the pointer has moved away.
TEST_F(Commands, CtrlCCopiesTheViewAsTheLastPassDrewIt) {
    form_->Controls().showCursorBox->setChecked(true);
    form_->CaptureAround(300, 300);
    screen_.cursor = {10, 10};  // moved since: the copy does not refresh the view
    Press(Qt::Key_C, Qt::ControlModifier, "\x03");
    const Bitmap& view = form_->ViewBitmap();
    ASSERT_EQ(clipboard_.image.Width(), view.Width());
    ASSERT_EQ(clipboard_.image.Height(), view.Height());
    // Compared row by row over 3 bytes per pixel, the 24-bit layout both bitmaps use.
    for (int y = 0; y < view.Height(); ++y)
        ASSERT_EQ(0, std::memcmp(clipboard_.image.ScanLine(y), view.ScanLine(y), 3 * view.Width()));
    const int tipX = view.Width() / 2, tipY = view.Height() / 2;
    // The point 5 right and 20 below the view's centre falls in the marker's white fill, so its
    // first byte reads 255 only when the marker was copied.
    EXPECT_EQ(clipboard_.image.ScanLine(tipY + 20)[3 * (tipX + 5)], 255) << "marker included";
}

// Ctrl+U copies the unmagnified source around the pointer, read at the moment of the press, not
// the view.
TEST_F(Commands, CtrlUCopiesTheAreaAroundThePointerAtTheKeyPress) {
    screen_.cursor = {1500, 400};  // right of the only display: pushed back onto it
    Press(Qt::Key_U, Qt::ControlModifier, "\x15");
    const int w = form_->Controls().zoomView->width(), h = form_->Controls().zoomView->height();
    // Code 6 is the zoom a window starts with when nothing is stored. The pointer at x 1500 lies
    // beyond the 1024-wide display, so the source is held against the right edge.
    const Rect expected = ComputePassGeometry({1500, 400}, w, h, 6, {0, 0, 1024, 768}).sourceRect;
    EXPECT_EQ(expected.right, 1024);
    ASSERT_EQ(clipboard_.image.Width(), expected.Width());
    ASSERT_EQ(clipboard_.image.Height(), expected.Height());
    EXPECT_EQ(testing::Rgb(clipboard_.image, 0, 0),
              testing::PatternRgb(expected.left, expected.top));
}

// The smallest outer size at zoom code 30 leaves a source 6 wide and 0 high. The copy still counts
// as a put, but the clipboard is left holding nothing.
TEST_F(Commands, EmptyCopyEmptiesTheClipboardWithoutError) {
    // The frame is subtracted so that the outer size is exactly 150 x 150, the smallest the window
    // allows.
    form_->resize(QSize(150, 150) - (form_->WindowOuterSize() - form_->size()));
    form_->Controls().ZoomButtonFor(30)->setChecked(true);
    Press(Qt::Key_U, Qt::ControlModifier, "\x15");
    EXPECT_EQ(clipboard_.puts, 1);
    EXPECT_FALSE(clipboard_.holds);
    EXPECT_EQ(clipboard_.image.Width(), 6);
    EXPECT_EQ(clipboard_.image.Height(), 0);
}

// FakeClipboard throws before it counts, so the put count stays 0. The window must show a message
// box with this title and text.
TEST_F(Commands, BusyClipboardIsReportedAndChangesNothing) {
    clipboard_.busy = true;
    QString title, text;
    // Registered before the press, so the handler reads the box while it is open.
    testing::WhenModalOpens([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        text = box->text();
    });
    Press(Qt::Key_C, Qt::ControlModifier, "\x03");
    EXPECT_EQ(title, "Vistrel");
    EXPECT_EQ(text, "Cannot open clipboard.");
    EXPECT_EQ(clipboard_.puts, 0);
}

// Escape writes the settings right away; 24 must be stored as the magnification, among exactly
// eight entries.
TEST_F(Commands, EscapeSavesAndIsNotPassedOn) {
    form_->Controls().ZoomButtonFor(24)->setChecked(true);
    Press(Qt::Key_Escape, Qt::NoModifier, "\x1b");
    const auto stored = rig_.settings.Stored();
    EXPECT_EQ(stored.at("Magnification"), "24");
    EXPECT_EQ(stored.size(), 8u);
}

// A left click on the colour read-out sets hexColour at once, but the text changes only at the
// next pass. At 255, 128 the fake screen gives red 255, green 128 and blue 0, hence #FF8000.
TEST_F(Commands, ReadoutClickFlipsTheFormAtTheNextPass) {
    form_->CaptureAround(255, 128);
    const QPoint centre = form_->Controls().colourReadout->rect().center();
    QMouseEvent press(QEvent::MouseButtonPress, centre,
                      form_->Controls().colourReadout->mapToGlobal(centre), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, centre,
                        form_->Controls().colourReadout->mapToGlobal(centre), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(form_->Controls().colourReadout, &press);
    QApplication::sendEvent(form_->Controls().colourReadout, &release);
    EXPECT_TRUE(form_->State().hexColour);
    form_->CaptureAround(255, 128);
    EXPECT_EQ(form_->Controls().colourReadout->text(), "#FF8000");
}

// The About button opens its dialog as a modal. While it is open, the handler keeps the event loop
// turning for 300 ms and counts captures, which shows that passes go on during the modal run.
TEST_F(Commands, QuestionButtonOpensTheAboutDialogAndPassesGoOn) {
    int passesDuring = 0, opened = 0;
    const int before = screen_.captures;
    testing::WhenModalOpens([&](QWidget* w) {
        EXPECT_EQ(w->objectName(), "AboutDialog");
        ++opened;
        QElapsedTimer clock;  // let the window's own timers tick for a while
        clock.start();
        while (clock.elapsed() < 300) QApplication::processEvents(QEventLoop::AllEvents, 20);
        passesDuring = screen_.captures - before;
    });
    form_->Controls().aboutButton->click();
    EXPECT_EQ(opened, 1);
    EXPECT_GE(passesDuring, 1) << "timers run inside the modal run";
}

}  // namespace
}  // namespace vistrel
