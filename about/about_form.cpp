/*
 * Builds and runs the About dialog as TAboutForm: the same fixed 340 by 283 window, labels, links,
 * buttons and help message box as AboutDialog, with its own member names. The frame is found by
 * polling instead of by watching events. Each showing centres the dialog on the primary screen. If
 * no frame is known yet, a 20 ms timer checks for one up to 50 times and centres the dialog once
 * more when the frame appears.
 */
#include "about/about_form.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>

#include "about/help_text.h"
#include "about/readable_colour.h"
#include "platform/design_font.h"

namespace vistrel {
namespace {

const QColor kBlue(0, 0, 255);
const QColor kGreen(0, 128, 0);

// The title takes the links' role on a dark palette, the headings that of
// visited links: the roles a palette colours for text of their own kind.
void SetColour(QWidget* w, const QColor& c) {
    QPalette p = w->palette();
    // Any colour other than kBlue takes LinkVisited, so the kGreen headings follow the palette's
    // visited-link colour.
    const QPalette::ColorRole role = c == kBlue ? QPalette::Link : QPalette::LinkVisited;
    p.setColor(QPalette::WindowText, ReadableTextColour(p, c, role));
    w->setPalette(p);
}

// A label that sizes itself to its text and keeps the centre of its designed box.
void PlaceCentred(QLabel* label, int left, int top, int width, int height) {
    label->adjustSize();
    const int w = label->sizeHint().width();
    // For the title's box (left 58, width 224) the centre is 58 + 112 = 170; a text 150 wide
    // starts at 170 - 75 = 95.
    label->setGeometry(left + width / 2 - w / 2, top, w, height);
}

// The font comes before the colour and before any placing by the caller, so measured widths use
// the drawn font; a null colour keeps the inherited palette.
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
    // Each byte maps to one character; each '\r' becomes '\n', so the message box breaks lines
    // where the help text does.
    return QString::fromLatin1(kHelpText).replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

void ShowHelpText(QWidget* parent) {
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Vistrel"), HelpTextForDisplay(),
                    QMessageBox::Ok, parent);
    // Plain text, with OK as both default and escape button; exec keeps the box modal until it
    // closes.
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    box.exec();
}

TAboutForm::TAboutForm(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("AboutForm"));
    setWindowTitle(QStringLiteral("About this program"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(340, 283);
    // Together with the 50-tick limit in CentreOnceFramed, the search lasts at most 50 × 20 ms = 1
    // second after a showing.
    framePoll_.setInterval(20);
    connect(&framePoll_, &QTimer::timeout, this, &TAboutForm::CentreOnceFramed);
    setFont(DesignFont(13));
    // Closing hides the form without deleting it, so showEvent centres it again at its next
    // showing.
    setAttribute(Qt::WA_DeleteOnClose, false);

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setGeometry(205, 242, 92, 31);
    // Return and Enter press OK through QDialog's default-button handling.
    OKButton->setDefault(true);

    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameStyle(QFrame::HLine | QFrame::Sunken);  // an etched line along its top
    // The line begins 12 pixels left of the form and runs to x 324.
    Bevel1->setGeometry(-12, 229, 336, 2);

    Label10 =
        MakeLabel(this, "Label10", QStringLiteral("Software page:"), DesignFont(15, true), &kGreen);
    PlaceCentred(Label10, 117, 102, 105, 16);
    URLHomePage = new TURLLabel(QStringLiteral("www.example.org/vistrel"), TURLLabel::hmHTTP,
                                QStringLiteral("Where you will find all my software"), this);
    URLHomePage->setObjectName(QStringLiteral("URLHomePage"));
    URLHomePage->setFont(DesignFont(15));
    // The font is set first so the centring measures the text as drawn.
    PlaceCentred(URLHomePage, 46, 118, 248, 16);

    Label11 = MakeLabel(this, "Label11", QStringLiteral("Email:"), DesignFont(15, true), &kGreen);
    PlaceCentred(Label11, 148, 179, 44, 16);
    URLMail = new TURLLabel(QStringLiteral("vistrel@example.org"), TURLLabel::hmMAIL,
                            QStringLiteral("To contact me"), this);
    URLMail->setObjectName(QStringLiteral("URLMail"));
    URLMail->setFont(DesignFont(15));
    PlaceCentred(URLMail, 97, 194, 145, 16);

    Label5 = MakeLabel(this, "Label5", QStringLiteral("- VISTREL -"), DesignFont(23), &kBlue);
    PlaceCentred(Label5, 58, 10, 224, 29);
    Label6 = MakeLabel(this, "Label6", QStringLiteral("Written by the Vistrel developers"),
                       DesignFont(13));
    PlaceCentred(Label6, 91, 52, 158, 16);
    Label7 = MakeLabel(this, "Label7", QStringLiteral("Copyright \u00a9 2026 the Vistrel project"),
                       DesignFont(13));
    Label7->setGeometry(40, 67, 257, 16);  // a fixed box, text centred in it
    Label7->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    Label1 = MakeLabel(this, "Label1", QStringLiteral("Philosophy page:"), DesignFont(15, true),
                       &kGreen);
    PlaceCentred(Label1, 109, 142, 122, 16);
    URLLabel1 = new TURLLabel(QStringLiteral("www.example.org/vistrel/ideas"), TURLLabel::hmHTTP,
                              QStringLiteral("Where you will find my ideas"), this);
    URLLabel1->setObjectName(QStringLiteral("URLLabel1"));
    URLLabel1->setFont(DesignFont(13));
    PlaceCentred(URLLabel1, 73, 158, 194, 16);

    Button1 = new QPushButton(QStringLiteral("&Help"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(48, 240, 92, 31);

    Label2 = MakeLabel(this, "Label2", QStringLiteral("v1.2"), DesignFont(13));
    Label2->setGeometry(112, 36, 113, 16);
    Label2->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    auto describe = [](QWidget* w, const QString& name, const QString& description) {
        w->setAccessibleName(name);
        w->setAccessibleDescription(description);
    };
    describe(this, windowTitle(), QStringLiteral("About Vistrel"));
    describe(OKButton, QStringLiteral("OK"), QStringLiteral("Closes this dialog"));
    describe(Button1, QStringLiteral("Help"), QStringLiteral("Shows how to use Vistrel (H)"));
    describe(Bevel1, QStringLiteral("Separator"), QStringLiteral("A line above the buttons"));
    describe(Label5, Label5->text(), QStringLiteral("The program's name"));
    describe(Label2, Label2->text(), QStringLiteral("The program's version"));
    describe(Label6, Label6->text(), QStringLiteral("Credits"));
    describe(Label7, Label7->text(), QStringLiteral("Copyright notice"));
    describe(Label10, Label10->text(), QStringLiteral("Heading of the link below"));
    describe(Label1, Label1->text(), QStringLiteral("Heading of the link below"));
    describe(Label11, Label11->text(), QStringLiteral("Heading of the link below"));
    // Each link's description is its tooltip followed by the address from Url() in parentheses.
    for (TURLLabel* link : {URLHomePage, URLLabel1, URLMail})
        describe(link, link->text(),
                 link->toolTip() + QStringLiteral(" (opens ") + link->Url().toString() +
                     QLatin1Char(')'));

    // Only the two buttons take the focus; "OK" first.
    for (QWidget* w : findChildren<QWidget*>()) w->setFocusPolicy(Qt::NoFocus);
    // Restored after the loop, which cleared the buttons along with every other child.
    OKButton->setFocusPolicy(Qt::StrongFocus);
    Button1->setFocusPolicy(Qt::StrongFocus);
    setTabOrder(OKButton, Button1);
    OKButton->setFocus();

    connect(OKButton, &QPushButton::clicked, this, &TAboutForm::OKButtonClick);
    connect(Button1, &QPushButton::clicked, this, &TAboutForm::Button1Click);
}

void TAboutForm::OKButtonClick() {
    // Rejected result; the form is hidden and kept.
    reject();
}

void TAboutForm::Button1Click() {
    ShowHelpText(this);
}

void TAboutForm::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Centred on the screen each time it is shown; a window manager adds its frame
    // only once the window is mapped, so centre once more when the frame is known.
    CentreFrame();
    // Equal geometries mean no frame margins are known yet, so the poll starts; a form already
    // framed is not polled.
    if (frameGeometry() == geometry()) {
        // The counter is reset so each showing gets the full second.
        framePolls_ = 0;
        framePoll_.start();
    }
    // OK takes the focus at each showing.
    OKButton->setFocus();
}

void TAboutForm::CentreFrame() {
    // With no primary screen the form stays where it is.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        // On a 1920 by 1080 screen the centre is (959, 539); an unframed 340 by 283 form moves to
        // (790, 398).
        frame.moveCenter(screen->geometry().center());
        move(frame.topLeft());  // a window's position is its frame's
    }
}

void TAboutForm::CentreOnceFramed() {
    // The window system tells of the frame without an event of its own: look for
    // it for a moment after showing.
    if (frameGeometry() != geometry()) {
        // Stopped first: the frame is known, and this second centring is the last.
        framePoll_.stop();
        CentreFrame();
    } else if (++framePolls_ >= 50) {
        framePoll_.stop();  // no frame comes (no window manager)
    }
}

void TAboutForm::keyPressEvent(QKeyEvent* e) {
    // Only Ctrl and Alt are kept, so Shift+H counts as H and Ctrl+H falls through to QDialog.
    const Qt::KeyboardModifiers mods = e->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
    // H (alone or with Alt) is "&Help"'s accelerator; Esc presses "OK" wherever the focus is.
    if (e->key() == Qt::Key_H && (mods == Qt::NoModifier || mods == Qt::AltModifier)) {
        Button1->click();
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        OKButton->click();
        return;
    }
    QDialog::keyPressEvent(e);
}

}  // namespace vistrel
