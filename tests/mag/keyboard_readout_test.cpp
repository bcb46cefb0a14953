// The zoom row from the keyboard, and the read-outs as a screen reader hears them.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>

#include <thread>

#include "mag/magnifier_window.h"
#include "tests/support/form_rig.h"

namespace vistrel {
namespace {

// Spins the event loop until `ms` have passed, so timers such as the read-outs' deferred
// announcements can fire; each processEvents call is capped at 10 ms so the elapsed time is
// rechecked often.
void Wait(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 10);
}

class ZoomRow : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(rig_.settings.Valid());
        // The zoom code is twice the factor (x1 is 2, x1.5 is 3, x15 is 30), so 8 starts the form
        // at x4, the zoomX4 the tests expect focus to enter at.
        rig_.settings.WriteGeneral("Magnification=8\n");  // x4
        form_ = rig_.Make();
        form_->show();
        form_->activateWindow();
        // Lets the show and activation be handled before any test reads the focus widget.
        QApplication::processEvents();
    }
    void Press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        // Shift+Tab is delivered as Key_Backtab, the key a real keyboard yields for it.
        if (key == Qt::Key_Tab && mods == Qt::ShiftModifier) key = Qt::Key_Backtab;
        // Both press and release go straight to the focus widget and are handled before sendEvent
        // returns; the processEvents after them runs whatever they posted.
        QKeyEvent press(QEvent::KeyPress, key, mods), release(QEvent::KeyRelease, key, mods);
        QApplication::sendEvent(focused, &press);
        QApplication::sendEvent(focused, &release);
        QApplication::processEvents();
    }
    // An empty name when nothing has focus makes a failed comparison readable instead of
    // dereferencing null.
    QString Focused() const {
        return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
    }
    testing::FormRig rig_;
    std::unique_ptr<MagnifierWindow> form_;
};

TEST_F(ZoomRow, TabEntersAtTheSelectedFactorAndLeavesTheRowWhole) {
    const MagnifierControls& ui = form_->Controls();
    ui.interpolateBox->setFocus(Qt::OtherFocusReason);
    Press(Qt::Key_Tab);
    EXPECT_EQ(Focused(), "zoomX4") << "the selected factor, not x1";
    Press(Qt::Key_Tab);
    EXPECT_EQ(Focused(), "aboutButton");
    Press(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(Focused(), "zoomX4") << "back into the row at the selected factor";
    Press(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(Focused(), "interpolateBox");
    // The tab order otherwise as it was.
    Press(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(Focused(), "stayOnTopBox");
    // Tabbing into and out of the row left the starting x4 (code 8) selected.
    EXPECT_EQ(form_->State().zoomCode, 8) << "moving the focus selects nothing";
}

TEST_F(ZoomRow, ArrowsMoveTheSelectionAndRaiseTheZoomHandler) {
    const MagnifierControls& ui = form_->Controls();
    ui.interpolateBox->setFocus(Qt::OtherFocusReason);
    Press(Qt::Key_Tab);
    // Each step is a key, the button that must then have focus, and the code that must then be
    // selected; Up and Down move like Left and Right, and Left or Up at zoomX1 stays put instead
    // of wrapping.
    struct Step {
        Qt::Key key;
        const char* focused;
        int code;
    } const steps[] = {
        {Qt::Key_Right, "zoomX6", 12}, {Qt::Key_Down, "zoomX9", 18},   {Qt::Key_Left, "zoomX6", 12},
        {Qt::Key_Up, "zoomX4", 8},     {Qt::Key_Left, "zoomX3", 6},    {Qt::Key_Left, "zoomX2", 4},
        {Qt::Key_Left, "zoomX1_5", 3}, {Qt::Key_Left, "zoomX1", 2},    {Qt::Key_Left, "zoomX1", 2},
        {Qt::Key_Up, "zoomX1", 2},     {Qt::Key_Right, "zoomX1_5", 3},
    };
    for (const Step& s : steps) {
        Press(s.key);
        EXPECT_EQ(Focused(), s.focused) << s.focused;
        EXPECT_EQ(form_->State().zoomCode, s.code) << s.focused;
        EXPECT_TRUE(form_->Controls().ZoomButtonFor(s.code)->isChecked());
    }
    // At the far end the row stops, as at the near one.
    form_->Controls().ZoomButtonFor(30)->click();
    form_->Controls().ZoomButtonFor(30)->setFocus(Qt::OtherFocusReason);
    Press(Qt::Key_Right);
    EXPECT_EQ(Focused(), "zoomX15");
    EXPECT_EQ(form_->State().zoomCode, 30);
}

// The read-outs' current text is their accessible value; changes are announced,
// but no more often than once in ReadoutLabel::kAnnounceMs.
TEST(Readouts, ValueIsTheTextAndChangesAreAnnouncedSparingly) {
    testing::FormRig rig;
    ASSERT_TRUE(rig.settings.Valid());
    auto form = rig.Make();
    const MagnifierControls& ui = form->Controls();
    std::vector<std::pair<QObject*, QString>> events;
    // The cast gives the brace list a single element type for the two read-outs.
    for (ReadoutLabel* label : {static_cast<ReadoutLabel*>(ui.colourReadout), ui.positionReadout})
        QObject::connect(label, &ReadoutLabel::Announced, [&events, label](const QString& text) {
            events.emplace_back(label, text);
        });
    // Set before show so the first pass already sees 300, 200.
    rig.screen.cursor = {300, 200};
    form->show();
    QAccessibleInterface* xy = QAccessible::queryAccessibleInterface(ui.positionReadout);
    QAccessibleInterface* rgb = QAccessible::queryAccessibleInterface(ui.colourReadout);
    EXPECT_EQ(xy->text(QAccessible::Value), "300, 200");
    EXPECT_EQ(rgb->text(QAccessible::Value), "RGB: 44,200,1");
    EXPECT_EQ(xy->text(QAccessible::Name), "Pointer position") << "the name stays";
    EXPECT_EQ(rgb->text(QAccessible::Name), "Colour under the pointer");
    ASSERT_EQ(events.size(), 2u) << "the first values are told at once";

    // A moving pointer: twenty passes in quick succession.
    Wait(ReadoutLabel::kAnnounceMs + 50);
    events.clear();
    // No events are processed between these passes, so any announcement after the first can only
    // come from the deferred timer.
    for (int i = 1; i <= 20; ++i) {
        rig.screen.cursor = {300 + i, 200};  // where the window's own passes see it too
        form->CaptureAround(300 + i, 200);
    }
    // The accessible value follows every pass even while announcements are held back.
    EXPECT_EQ(xy->text(QAccessible::Value), "320, 200");
    // Collects, in order, the texts one read-out announced.
    auto told = [&events](QObject* label) {
        std::vector<QString> texts;
        for (const auto& [object, text] : events)
            if (object == label) texts.push_back(text);
        return texts;
    };
    EXPECT_EQ(told(ui.positionReadout), std::vector<QString>{"301, 200"})
        << "one within the interval";
    // Once the pointer rests, the latest text is told, once.
    Wait(ReadoutLabel::kAnnounceMs + 150);
    EXPECT_EQ(told(ui.positionReadout), (std::vector<QString>{"301, 200", "320, 200"}));
    EXPECT_EQ(told(ui.colourReadout).back(), "RGB: 64,200,1");  // 320 = 0x140
    // A resting pointer over a still screen says nothing more.
    const std::size_t count = events.size();
    // Five passes at the same point change no text, so nothing new is announced.
    for (int i = 0; i < 5; ++i) form->CaptureAround(320, 200);
    Wait(ReadoutLabel::kAnnounceMs + 150);
    EXPECT_EQ(events.size(), count);
}

}  // namespace
}  // namespace vistrel
