/*
 * Builds and runs the About dialog: a fixed 340 by 283 window of labels at designed positions,
 * three clickable links, an OK and a Help button, and the plain-text help message box. The
 * constructor creates every child, colours the title and headings through ReadableTextColour,
 * gives each child an accessible name and lets only the two buttons take keyboard focus. Each
 * showing centres the dialog on the primary screen by its whole frame. The FrameWatch member then
 * calls FollowFrame whenever the frame may have changed, so a frame a window manager adds late is
 * centred again, until the user moves the dialog.
 */
#include "about/about_dialog.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QScreen>
#include <QWindow>

#include "about/help_text.h"
#include "about/readable_colour.h"
#include "design/design_font.h"

namespace vistrel {
namespace {

const QColor kBlue(0, 0, 255);
const QColor kGreen(0, 128, 0);

// The title takes the links' role on a dark palette, the headings that of
// visited links: the roles a palette colours for text of their own kind.
void SetColour(QWidget* w, const QColor& c) {
    QPalette p = w->palette();
    // Any colour other than kBlue takes LinkVisited, as kGreen does for the three headings.
    const QPalette::ColorRole role = c == kBlue ? QPalette::Link : QPalette::LinkVisited;
    p.setColor(QPalette::WindowText, ReadableTextColour(p, c, role));
    w->setPalette(p);
}

// A label that sizes itself to its text and keeps the centre of its designed box.
void PlaceCentred(QLabel* label, int left, int top, int width, int height) {
    label->adjustSize();
    const int w = label->sizeHint().width();
    // A box with left 117 and width 105 has its centre at 117 + 52 = 169, so a text 98 wide starts
    // at 169 - 49 = 120; the height stays the designed one.
    label->setGeometry(left + width / 2 - w / 2, top, w, height);
}

// The font is set before any placing, so PlaceCentred measures the text in the font it is drawn
// with; a null colour leaves the inherited palette as it is.
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, const QFont& font,
                  const QColor* colour = nullptr) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setFont(font);
    if (colour) SetColour(label, *colour);
    return label;
}

}  // namespace

QString HelpTextForDisplay() {
    // fromLatin1 maps each byte to one character, and each '\r' becomes '\n', so the message box
    // shows one line per help line and each doubled return as an empty line.
    return QString::fromLatin1(kHelpText).replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

void ShowHelpText(QWidget* parent) {
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Vistrel"), HelpTextForDisplay(),
                    QMessageBox::Ok, parent);
    // Plain text keeps the help from being read as rich text; exec below blocks until OK or Esc
    // closes the box.
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    box.exec();
}

AboutDialog::AboutDialog(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("AboutDialog"));
    setWindowTitle(QStringLiteral("About this program"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(340, 283);
    // frameWatch_ is built before this body and already watches this widget, but FollowFrame
    // ignores its signals until showEvent sets followingFrame_.
    connect(&frameWatch_, &FrameWatch::FrameMayHaveChanged, this, &AboutDialog::FollowFrame);
    setFont(DesignFont(13));
    // Closing only hides the dialog, so its owner can show it again, and each showing centres it
    // anew.
    setAttribute(Qt::WA_DeleteOnClose, false);

    okButton = new QPushButton(QStringLiteral("OK"), this);
    okButton->setObjectName(QStringLiteral("okButton"));
    okButton->setGeometry(205, 242, 92, 31);
    // Return and Enter reach QDialog::keyPressEvent, which presses this default button.
    okButton->setDefault(true);

    separatorLine = new QFrame(this);
    separatorLine->setObjectName(QStringLiteral("separatorLine"));
    separatorLine->setFrameStyle(QFrame::HLine | QFrame::Sunken);  // an etched line along its top
    // The line starts 12 pixels left of the dialog and ends at x 324.
    separatorLine->setGeometry(-12, 229, 336, 2);

    homePageHeading = MakeLabel(this, "homePageHeading", QStringLiteral("Software page:"),
                                DesignFont(15, true), &kGreen);
    PlaceCentred(homePageHeading, 117, 102, 105, 16);
    homePageLink = new LinkLabel(QStringLiteral("www.example.org/vistrel"), LinkLabel::WebPage,
                                 QStringLiteral("Where you will find all my software"), this);
    homePageLink->setObjectName(QStringLiteral("homePageLink"));
    homePageLink->setFont(DesignFont(15));
    // The font is set before PlaceCentred, so the centring uses the width of the text as drawn.
    PlaceCentred(homePageLink, 46, 118, 248, 16);

    mailHeading =
        MakeLabel(this, "mailHeading", QStringLiteral("Email:"), DesignFont(15, true), &kGreen);
    PlaceCentred(mailHeading, 148, 179, 44, 16);
    mailLink = new LinkLabel(QStringLiteral("vistrel@example.org"), LinkLabel::Mail,
                             QStringLiteral("To contact me"), this);
    mailLink->setObjectName(QStringLiteral("mailLink"));
    mailLink->setFont(DesignFont(15));
    PlaceCentred(mailLink, 97, 194, 145, 16);

    titleLabel =
        MakeLabel(this, "titleLabel", QStringLiteral("- VISTREL -"), DesignFont(23), &kBlue);
    PlaceCentred(titleLabel, 58, 10, 224, 29);
    creditsLabel = MakeLabel(this, "creditsLabel",
                             QStringLiteral("Written by the Vistrel developers"), DesignFont(13));
    PlaceCentred(creditsLabel, 91, 52, 158, 16);
    copyrightLabel =
        MakeLabel(this, "copyrightLabel",
                  QStringLiteral("Copyright \u00a9 2026 the Vistrel project"), DesignFont(13));
    copyrightLabel->setGeometry(40, 67, 257, 16);  // a fixed box, text centred in it
    copyrightLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    ideasHeading = MakeLabel(this, "ideasHeading", QStringLiteral("Philosophy page:"),
                             DesignFont(15, true), &kGreen);
    PlaceCentred(ideasHeading, 109, 142, 122, 16);
    ideasLink = new LinkLabel(QStringLiteral("www.example.org/vistrel/ideas"), LinkLabel::WebPage,
                              QStringLiteral("Where you will find my ideas"), this);
    ideasLink->setObjectName(QStringLiteral("ideasLink"));
    ideasLink->setFont(DesignFont(13));
    PlaceCentred(ideasLink, 73, 158, 194, 16);

    helpButton = new QPushButton(QStringLiteral("&Help"), this);
    helpButton->setObjectName(QStringLiteral("helpButton"));
    helpButton->setGeometry(48, 240, 92, 31);

    versionLabel = MakeLabel(this, "versionLabel", QStringLiteral("v1.2"), DesignFont(13));
    versionLabel->setGeometry(112, 36, 113, 16);
    versionLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    auto describe = [](QWidget* w, const QString& name, const QString& description) {
        w->setAccessibleName(name);
        w->setAccessibleDescription(description);
    };
    describe(this, windowTitle(), QStringLiteral("About Vistrel"));
    describe(okButton, QStringLiteral("OK"), QStringLiteral("Closes this dialog"));
    describe(helpButton, QStringLiteral("Help"), QStringLiteral("Shows how to use Vistrel (H)"));
    describe(separatorLine, QStringLiteral("Separator"),
             QStringLiteral("A line above the buttons"));
    describe(titleLabel, titleLabel->text(), QStringLiteral("The program's name"));
    describe(versionLabel, versionLabel->text(), QStringLiteral("The program's version"));
    describe(creditsLabel, creditsLabel->text(), QStringLiteral("Credits"));
    describe(copyrightLabel, copyrightLabel->text(), QStringLiteral("Copyright notice"));
    describe(homePageHeading, homePageHeading->text(), QStringLiteral("Heading of the link below"));
    describe(ideasHeading, ideasHeading->text(), QStringLiteral("Heading of the link below"));
    describe(mailHeading, mailHeading->text(), QStringLiteral("Heading of the link below"));
    // Each link's description is its tooltip followed by the address from Url() in parentheses, so
    // a screen reader announces where a click goes.
    for (LinkLabel* link : {homePageLink, ideasLink, mailLink})
        describe(link, link->text(),
                 link->toolTip() + QStringLiteral(" (opens ") + link->Url().toString() +
                     QLatin1Char(')'));

    // Only the two buttons take the focus; "OK" first.
    for (QWidget* w : findChildren<QWidget*>()) w->setFocusPolicy(Qt::NoFocus);
    // The loop above cleared the buttons' policy too, since findChildren returns them: it is
    // restored only after that loop.
    okButton->setFocusPolicy(Qt::StrongFocus);
    helpButton->setFocusPolicy(Qt::StrongFocus);
    setTabOrder(okButton, helpButton);
    okButton->setFocus();

    connect(okButton, &QPushButton::clicked, this, &AboutDialog::CloseDialog);
    connect(helpButton, &QPushButton::clicked, this, &AboutDialog::ShowHelp);
}

void AboutDialog::CloseDialog() {
    // A Rejected result; because WA_DeleteOnClose is off, the object survives for a later showing.
    reject();
}

void AboutDialog::ShowHelp() {
    ShowHelpText(this);
}

void AboutDialog::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Centred on the screen each time it is shown; a window manager adds its frame
    // once it manages the window, whenever that is: centred again then.
    followingFrame_ = true;
    CentreFrame();
    // OK takes the focus at each showing, whichever button had it when the dialog was last closed.
    okButton->setFocus();
}

void AboutDialog::CentreFrame() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    QWindow* window = windowHandle();
    // With no native window yet or no primary screen, nothing moves; a later FollowFrame call
    // tries again.
    if (!screen || !window) return;
    // The window's own figures: the widget's learn of a new frame only with the
    // next move.
    centredMargins_ = window->frameMargins();
    // On a 1920 by 1080 screen the centre is (959, 539); an unframed 340 by 283 frame moved there
    // starts at 959 - 169 = 790 and 539 - 141 = 398.
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->geometry().center());
    centredAt_ = frame.topLeft();
    // Until the frame is seen at centredAt_, FollowFrame takes any move as the window system
    // catching up.
    arrived_ = false;
    // The frame's top-left is placed, so the margins known now are counted in the centring.
    window->setFramePosition(centredAt_);
}

void AboutDialog::FollowFrame() {
    QWindow* window = windowHandle();
    if (!followingFrame_ || !isVisible() || !window) return;
    // New or changed margins mean the window manager framed the window again; CentreFrame also
    // records these margins.
    if (window->frameMargins() != centredMargins_) {
        CentreFrame();
    } else if (window->framePosition() == centredAt_) {
        arrived_ = true;
    } else if (arrived_ && !centredMargins_.isNull()) {
        // Framed, centred, and then moved elsewhere: by the user, who is not fought.
        // (Until the frame arrived where it was put, a move is the window
        // system's catching up.)
        followingFrame_ = false;
    }
}

void AboutDialog::keyPressEvent(QKeyEvent* e) {
    // Only Ctrl and Alt are kept: Shift+H counts as plain H, and Ctrl+H goes on to QDialog.
    const Qt::KeyboardModifiers mods = e->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
    // H (alone or with Alt) is "&Help"'s accelerator; Esc presses "OK" wherever the focus is.
    if (e->key() == Qt::Key_H && (mods == Qt::NoModifier || mods == Qt::AltModifier)) {
        helpButton->click();
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        // Clicking OK sends Esc through CloseDialog, the same path as the button.
        okButton->click();
        return;
    }
    // Every other key, Return and Enter among them, keeps QDialog's handling.
    QDialog::keyPressEvent(e);
}

}  // namespace vistrel
