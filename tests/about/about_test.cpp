// The About dialog on the offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMessageBox>

#include <cstring>

#include "about/about.h"
#include "tests/support/modal_watch.h"

namespace vistrel {
namespace {

// Splits the help text at carriage returns: 367 characters with no return at the end give 14 lines
// from 13 separators, and the display form split at line feeds must give the same 14.
TEST(HelpText, ExactCharacters) {
    const std::string text = kHelpText;
    EXPECT_EQ(text.size(), 367u);
    EXPECT_EQ(text.find('\n'), std::string::npos);
    EXPECT_NE(text.back(), '\r');
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (std::size_t cr; (cr = text.find('\r', from)) != std::string::npos; from = cr + 1)
        lines.push_back(text.substr(from, cr - from));
    lines.push_back(text.substr(from));
    ASSERT_EQ(lines.size(), 14u);
    EXPECT_TRUE(lines[2].empty() && lines[6].empty() && lines[10].empty());
    EXPECT_EQ(lines[4], "images.  The extra processing required will");
    EXPECT_EQ(lines[11], "Click on the pixel colour number (at the ");
    EXPECT_EQ(lines[13], "Hexadecimal format.");
    EXPECT_EQ(HelpTextForDisplay().split('\n').size(), 14);
}

// Compares the fixed-size dialog's geometry, texts, fonts and colours with exact designed values.
// QRect's centre is rounded down from left plus right, and right lies one pixel short of the edge,
// so 0.5 is added: a label at x 120 that is 100 wide gives 169 + 0.5, within 2 of 170.
TEST(AboutDialog, Layout) {
    AboutDialog about(nullptr);
    EXPECT_EQ(about.windowTitle(), "About this program");
    EXPECT_EQ(about.size(), QSize(340, 283));
    EXPECT_EQ(about.minimumSize(), about.maximumSize()) << "fixed size";
    EXPECT_EQ(about.okButton->geometry(), QRect(205, 242, 92, 31));
    EXPECT_EQ(about.helpButton->geometry(), QRect(48, 240, 92, 31));
    EXPECT_EQ(about.helpButton->text(), "&Help");
    EXPECT_EQ(about.separatorLine->geometry().left(), -12);
    EXPECT_EQ(about.separatorLine->geometry().right(), 323);  // the line stops at x = 324
    EXPECT_EQ(about.separatorLine->geometry().top(), 229);
    EXPECT_EQ(about.versionLabel->geometry(), QRect(112, 36, 113, 16));
    EXPECT_EQ(about.copyrightLabel->geometry(), QRect(40, 67, 257, 16));
    EXPECT_EQ(about.titleLabel->text(), "- VISTREL -");
    EXPECT_EQ(about.versionLabel->text(), "v1.2");
    EXPECT_EQ(about.homePageHeading->text(), "Software page:");
    EXPECT_EQ(about.ideasHeading->text(), "Philosophy page:");
    EXPECT_EQ(about.mailHeading->text(), "Email:");
    // Self-sizing labels keep the centre of their designed boxes, x = 170.
    for (QLabel* l :
         {about.titleLabel, about.creditsLabel, about.homePageHeading, about.ideasHeading,
          about.mailHeading, static_cast<QLabel*>(about.homePageLink),
          static_cast<QLabel*>(about.ideasLink), static_cast<QLabel*>(about.mailLink)})
        EXPECT_NEAR(l->geometry().center().x() + 0.5, 170, 2.0) << l->objectName().toStdString();
    // Fonts and colours.
    EXPECT_EQ(about.titleLabel->font().pixelSize(), 23);
    // Colours are compared as the WindowText role of each widget's own palette.
    EXPECT_EQ(about.titleLabel->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    EXPECT_TRUE(about.homePageHeading->font().bold());
    EXPECT_EQ(about.homePageHeading->font().pixelSize(), 15);
    EXPECT_EQ(about.homePageHeading->palette().color(QPalette::WindowText), QColor(0, 128, 0));
    EXPECT_EQ(about.ideasLink->font().pixelSize(), 13);
    EXPECT_EQ(about.mailLink->font().pixelSize(), 15);
    EXPECT_EQ(about.font().pixelSize(), 13);
}

// The dialog is shown and its events are processed first, so that focus has already been given
// when it is checked.
TEST(AboutDialog, OkIsFocusedDefaultAndTheOnlyOtherFocusIsHelp) {
    AboutDialog about(nullptr);
    about.show();
    QApplication::processEvents();
    EXPECT_EQ(about.focusWidget(), about.okButton);
    EXPECT_TRUE(about.okButton->isDefault());
    int focusable = 0;
    // Every child widget whose focus policy is not NoFocus counts, and exactly two may.
    for (QWidget* w : about.findChildren<QWidget*>()) focusable += w->focusPolicy() != Qt::NoFocus;
    EXPECT_EQ(focusable, 2);
}

TEST(AboutDialog, EscapeEnterAndOkCloseIt) {
    // 0 stands for a click on OK instead of a key; each case builds a fresh dialog.
    for (int key : {int{Qt::Key_Escape}, int{Qt::Key_Return}, 0}) {
        AboutDialog about(nullptr);
        // A zero-delay timer fires only once exec's event loop is running, so the key or click
        // reaches a dialog that is already modal.
        QTimer::singleShot(0, [&] {
            if (key == 0) {
                about.okButton->click();
            } else {
                QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
                // The key goes to the focused widget, or to the dialog itself when nothing has
                // focus.
                QApplication::sendEvent(about.focusWidget() ? about.focusWidget() : &about, &press);
            }
        });
        QTimer::singleShot(2000, &about, &QDialog::accept);  // a safety net only
        // Rejected is expected for all three paths; a dialog left open is accepted by the
        // two-second timer, which fails this check instead of hanging the test.
        EXPECT_EQ(about.exec(), QDialog::Rejected) << key;
    }
}

TEST(AboutDialog, HelpShowsTheTextInTheProgramsBox) {
    for (int how = 0; how < 3; ++how) {  // the button, H, Alt+H
        AboutDialog about(nullptr);
        about.show();
        QString title, text;
        int buttons = -1;
        // Critical and -1 are values the help box must not have, so a box that never opens fails
        // the checks below.
        QMessageBox::Icon icon = QMessageBox::Critical;
        // The callback records the title, text, icon and button count of the widget it is given,
        // which must be a QMessageBox.
        testing::WhenModalOpens([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            ASSERT_NE(box, nullptr);
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            buttons = static_cast<int>(box->buttons().size());
        });
        if (how == 0) {
            about.helpButton->click();
        } else {
            // H is sent to the OK button, plain and with Alt, and either one must open the same
            // help.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_H,
                            how == 2 ? Qt::AltModifier : Qt::NoModifier, "h");
            QApplication::sendEvent(about.okButton, &press);
        }
        EXPECT_EQ(title, "Vistrel") << how;
        EXPECT_EQ(text, HelpTextForDisplay()) << how;
        EXPECT_EQ(icon, QMessageBox::NoIcon);
        EXPECT_EQ(buttons, 1);
        EXPECT_TRUE(about.isVisible()) << "the dialog stays open beneath the help";
    }
}

TEST(UrlLabel, HoverStatesAndAddresses) {
    AboutDialog about(nullptr);
    // Each link's address, tooltip, hand cursor and hover look are checked against this table.
    const struct {
        LinkLabel* label;
        const char* url;
        const char* hint;
    } cases[] = {
        {about.homePageLink, "https://www.example.org/vistrel",
         "Where you will find all my software"},
        {about.ideasLink, "https://www.example.org/vistrel/ideas", "Where you will find my ideas"},
        {about.mailLink, "mailto:vistrel@example.org", "To contact me"},
    };
    for (const auto& c : cases) {
        LinkLabel* l = c.label;
        EXPECT_EQ(l->Url().toString(), c.url);
        EXPECT_EQ(l->toolTip(), c.hint);
        EXPECT_EQ(l->cursor().shape(), Qt::PointingHandCursor);
        EXPECT_FALSE(l->font().underline());
        EXPECT_EQ(l->palette().color(QPalette::WindowText), QColor(0, 0, 255));
        // Entering turns the link red and underlined; leaving brings back blue without an
        // underline.
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QApplication::sendEvent(l, &enter);
        EXPECT_TRUE(l->font().underline());
        EXPECT_EQ(l->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(l, &leave);
        EXPECT_FALSE(l->font().underline());
        EXPECT_EQ(l->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    }
}

TEST(UrlLabel, ClickOpensItsAddress) {
    AboutDialog about(nullptr);
    QUrl opened;
    // The URL carried by the opening signal is kept so that it can be compared after the click.
    QObject::connect(about.mailLink, &LinkLabel::opening, [&](const QUrl& u) { opened = u; });
    const QPointF at(3, 3);
    // A press and a release at the same point, with no button still held on release, make one left
    // click.
    QMouseEvent press(QEvent::MouseButtonPress, at, about.mailLink->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, about.mailLink->mapToGlobal(at),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(about.mailLink, &press);
    // Between press and release, the link reports itself as highlighted.
    EXPECT_TRUE(about.mailLink->Highlighted());
    QApplication::sendEvent(about.mailLink, &release);
    EXPECT_EQ(opened.toString(), "mailto:vistrel@example.org");
}

}  // namespace
}  // namespace vistrel
