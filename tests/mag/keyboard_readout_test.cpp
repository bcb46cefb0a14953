// The zoom row from the keyboard, and the read-outs as a screen reader hears them.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>

#include <thread>

#include "mag/form1.h"
#include "tests/support/form_rig.h"

namespace vistrel {
namespace {

void Wait(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 10);
}

class ZoomRow : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(rig_.settings.Valid());
        rig_.settings.WriteGeneral("Magnification=8\n");  // x4
        form_ = rig_.Make();
        form_->show();
        form_->activateWindow();
        QApplication::processEvents();
    }
    void Press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        if (key == Qt::Key_Tab && mods == Qt::ShiftModifier) key = Qt::Key_Backtab;
        QKeyEvent press(QEvent::KeyPress, key, mods), release(QEvent::KeyRelease, key, mods);
        QApplication::sendEvent(focused, &press);
        QApplication::sendEvent(focused, &release);
        QApplication::processEvents();
    }
    QString Focused() const {
        return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
    }
    testing::FormRig rig_;
    std::unique_ptr<TForm1> form_;
};

TEST_F(ZoomRow, TabEntersAtTheSelectedFactorAndLeavesTheRowWhole) {
    const Form1Ui& ui = form_->Ui();
    ui.cbinterpolate->setFocus(Qt::OtherFocusReason);
    Press(Qt::Key_Tab);
    EXPECT_EQ(Focused(), "rbx4") << "the selected factor, not x1";
    Press(Qt::Key_Tab);
    EXPECT_EQ(Focused(), "Button1");
    Press(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(Focused(), "rbx4") << "back into the row at the selected factor";
    Press(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(Focused(), "cbinterpolate");
    // The tab order otherwise as it was.
    Press(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(Focused(), "cbontop");
    EXPECT_EQ(form_->State().MagCode, 8) << "moving the focus selects nothing";
}

TEST_F(ZoomRow, ArrowsMoveTheSelectionAndRaiseTheZoomHandler) {
    const Form1Ui& ui = form_->Ui();
    ui.cbinterpolate->setFocus(Qt::OtherFocusReason);
    Press(Qt::Key_Tab);
    struct Step {
        Qt::Key key;
        const char* focused;
        int code;
    } const steps[] = {
        {Qt::Key_Right, "rbx6", 12}, {Qt::Key_Down, "rbx9", 18},   {Qt::Key_Left, "rbx6", 12},
        {Qt::Key_Up, "rbx4", 8},     {Qt::Key_Left, "rbx3", 6},    {Qt::Key_Left, "rbx2", 4},
        {Qt::Key_Left, "rbx1_5", 3}, {Qt::Key_Left, "rbx1", 2},    {Qt::Key_Left, "rbx1", 2},
        {Qt::Key_Up, "rbx1", 2},     {Qt::Key_Right, "rbx1_5", 3},
    };
    for (const Step& s : steps) {
        Press(s.key);
        EXPECT_EQ(Focused(), s.focused) << s.focused;
        EXPECT_EQ(form_->State().MagCode, s.code) << s.focused;
        EXPECT_TRUE(form_->Ui().ZoomButtonFor(s.code)->isChecked());
    }
    // At the far end the row stops, as at the near one.
    form_->Ui().ZoomButtonFor(30)->click();
    form_->Ui().ZoomButtonFor(30)->setFocus(Qt::OtherFocusReason);
    Press(Qt::Key_Right);
    EXPECT_EQ(Focused(), "rbx15");
    EXPECT_EQ(form_->State().MagCode, 30);
}

// The read-outs' current text is their accessible value; changes are announced,
// but no more often than once in ReadoutLabel::kAnnounceMs.
TEST(Readouts, ValueIsTheTextAndChangesAreAnnouncedSparingly) {
    testing::FormRig rig;
    ASSERT_TRUE(rig.settings.Valid());
    auto form = rig.Make();
    const Form1Ui& ui = form->Ui();
    std::vector<std::pair<QObject*, QString>> events;
    for (ReadoutLabel* label : {static_cast<ReadoutLabel*>(ui.rgblabel), ui.xyLabel})
        QObject::connect(label, &ReadoutLabel::Announced, [&events, label](const QString& text) {
            events.emplace_back(label, text);
        });
    rig.screen.cursor = {300, 200};
    form->show();
    QAccessibleInterface* xy = QAccessible::queryAccessibleInterface(ui.xyLabel);
    QAccessibleInterface* rgb = QAccessible::queryAccessibleInterface(ui.rgblabel);
    EXPECT_EQ(xy->text(QAccessible::Value), "300, 200");
    EXPECT_EQ(rgb->text(QAccessible::Value), "RGB: 44,200,1");
    EXPECT_EQ(xy->text(QAccessible::Name), "Pointer position") << "the name stays";
    EXPECT_EQ(rgb->text(QAccessible::Name), "Colour under the pointer");
    ASSERT_EQ(events.size(), 2u) << "the first values are told at once";

    // A moving pointer: twenty passes in quick succession.
    Wait(ReadoutLabel::kAnnounceMs + 50);
    events.clear();
    for (int i = 1; i <= 20; ++i) {
        rig.screen.cursor = {300 + i, 200};  // where the window's own passes see it too
        form->GrabScreen(300 + i, 200);
    }
    EXPECT_EQ(xy->text(QAccessible::Value), "320, 200");
    auto told = [&events](QObject* label) {
        std::vector<QString> texts;
        for (const auto& [object, text] : events)
            if (object == label) texts.push_back(text);
        return texts;
    };
    EXPECT_EQ(told(ui.xyLabel), std::vector<QString>{"301, 200"}) << "one within the interval";
    // Once the pointer rests, the latest text is told, once.
    Wait(ReadoutLabel::kAnnounceMs + 150);
    EXPECT_EQ(told(ui.xyLabel), (std::vector<QString>{"301, 200", "320, 200"}));
    EXPECT_EQ(told(ui.rgblabel).back(), "RGB: 64,200,1");  // 320 = 0x140
    // A resting pointer over a still screen says nothing more.
    const std::size_t count = events.size();
    for (int i = 0; i < 5; ++i) form->GrabScreen(320, 200);
    Wait(ReadoutLabel::kAnnounceMs + 150);
    EXPECT_EQ(events.size(), count);
}

}  // namespace
}  // namespace vistrel
