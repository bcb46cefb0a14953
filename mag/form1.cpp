#include "mag/form1.h"

#include <QChildEvent>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScreen>
#include <QShowEvent>
#include <QWindow>

#include <algorithm>
#include <cstring>
#include <exception>

#include "about/about_form.h"
#include "mag/logic/pass_geometry.h"
#include "mag/logic/readout.h"
#include "mag/view_renderer.h"
#include "platform/design_font.h"

namespace vistrel {
namespace {

constexpr int kPassMs = 35;

QFrame* MakePanel(QWidget* parent) {
    auto* panel = new QFrame(parent);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(1);
    panel->setAutoFillBackground(true);
    return panel;
}

}  // namespace

void ClickableLabel::mouseReleaseEvent(QMouseEvent* e) {
    QLabel::mouseReleaseEvent(e);
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) emit clicked();
}

void ShowErrorBox(QWidget* parent, const QString& message) {
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Vistrel"), message + QLatin1Char('.'),
                    QMessageBox::Ok, parent);
    box.exec();
}

template <typename F>
void TForm1::Guarded(F&& handler) {
    try {
        handler();
    } catch (const std::exception& e) {
        ShowErrorBox(this, QString::fromUtf8(e.what()));
    }
}

TForm1::TForm1(ScreenServices& screen, RegistryStore& store, ClipboardService& clipboard,
               QWidget* parent)
    : QWidget(parent), screen_(screen), store_(store), clipboard_(clipboard) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Vistrel"));
    // A system menu and a minimise box, no maximise box.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFont(DesignFont(13));
    setMinimumSize(150, 150);
    SetOuterBounds(338, 138, 544, 429);
    BuildControls();
    ConnectHandlers();
    WatchKeys(this);
    Guarded([this] { FormCreate(); });
    FormResize();
}

TForm1::~TForm1() {
    if (!destroyed_) Guarded([this] { FormDestroy(); });
}

void TForm1::BuildControls() {
    Panel1 = MakePanel(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(7, 8, 522, 321);
    Image1 = new ViewWidget(view_, Panel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(7, 8, 506, 305);

    Panel2 = MakePanel(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setGeometry(0, 333, 534, 60);

    auto checkBox = [this](const char* name, const QString& text, QRect g) {
        auto* box = new QCheckBox(text, Panel2);
        box->setObjectName(QLatin1String(name));
        box->setGeometry(g);
        return box;
    };
    cbontop = checkBox("cbontop", QStringLiteral("&Stay on top"), {13, 6, 97, 17});
    cbinterpolate = checkBox("cbinterpolate", QStringLiteral("&Interpolate"), {13, 23, 84, 17});

    // The frame around the zoom buttons; the buttons are its siblings, not its items.
    RadioGroup1 = new QGroupBox(QStringLiteral("Zoom "), Panel2);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    RadioGroup1->setGeometry(112, 2, 417, 41);
    RadioGroup1->setFocusPolicy(Qt::NoFocus);

    auto zoom = [this](const char* name, const char* text, QRect g) {
        auto* button = new QRadioButton(QLatin1String(text), Panel2);
        button->setObjectName(QLatin1String(name));
        button->setGeometry(g);
        return button;
    };
    rbx1 = zoom("rbx1", "x1", {120, 19, 41, 17});
    rbx1_5 = zoom("rbx1_5", "x1.5", {162, 19, 49, 17});
    rbx2 = zoom("rbx2", "x2", {216, 19, 49, 17});
    rbx3 = zoom("rbx3", "x3", {258, 19, 47, 17});
    rbx4 = zoom("rbx4", "x4", {299, 19, 41, 17});
    rbx6 = zoom("rbx6", "x6", {341, 19, 41, 17});
    rbx9 = zoom("rbx9", "x9", {383, 19, 41, 17});
    rbx12 = zoom("rbx12", "x12", {425, 19, 49, 17});
    rbx15 = zoom("rbx15", "x15", {472, 19, 41, 17});

    Button1 = new QPushButton(QStringLiteral("?"), Panel2);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(517, 40, 17, 22);
    Button1->setFont(DesignFont(13, true));

    cursorcheckbox = checkBox("cursorcheckbox", QStringLiteral("Show cursor"), {13, 40, 97, 17});

    colpanel = MakePanel(Panel2);
    colpanel->setObjectName(QStringLiteral("colpanel"));
    colpanel->setGeometry(232, 43, 33, 16);

    rgblabel = new ClickableLabel(QStringLiteral("rgblabel"), Panel2);
    rgblabel->setObjectName(QStringLiteral("rgblabel"));
    rgblabel->setGeometry(112, 42, 50, 16);

    xyLabel = new QLabel(QStringLiteral("xyLabel"), Panel2);
    xyLabel->setObjectName(QStringLiteral("xyLabel"));
    xyLabel->setGeometry(416, 42, 87, 16);
    xyLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // The labels lie beneath the windowed controls where they meet.
    rgblabel->lower();
    xyLabel->lower();
    RadioGroup1->lower();

    DescribeForScreenReaders();

    setTabOrder(Panel1, Panel2);
    QWidget* order[] = {cbontop, cbinterpolate, rbx1,  rbx1_5, rbx2,    rbx3,          rbx4,
                        rbx6,    rbx9,          rbx12, rbx15,  Button1, cursorcheckbox};
    for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

    // Timers at their defaults: enabled, once a second.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(1000);
    Timer1->start();
    Timer2->start();
}

void TForm1::DescribeForScreenReaders() {
    auto describe = [](QWidget* w, const QString& name, const QString& description) {
        w->setAccessibleName(name);
        w->setAccessibleDescription(description);
    };
    describe(this, QStringLiteral("Vistrel"), QStringLiteral("Screen magnifier"));
    describe(Panel1, QStringLiteral("View"), QStringLiteral("Holds the zoomed view"));
    describe(Image1, QStringLiteral("Zoomed view"),
             QStringLiteral("The screen around the mouse pointer, enlarged"));
    describe(Panel2, QStringLiteral("Controls"), QStringLiteral("Zoom, options and read-outs"));
    describe(cbontop, QStringLiteral("Stay on top"),
             QStringLiteral("Keeps this window above all others (S)"));
    describe(cbinterpolate, QStringLiteral("Interpolate"),
             QStringLiteral("Smooths the zoomed view with a Lanczos-3 rescale (I)"));
    describe(RadioGroup1, QStringLiteral("Zoom"), QStringLiteral("The zoom factor"));
    const char* factors[] = {"1", "1.5", "2", "3", "4", "6", "9", "12", "15"};
    for (int i = 0; i < 9; ++i)
        describe(ZoomButton(i), QStringLiteral("Zoom x%1").arg(QLatin1String(factors[i])),
                 QStringLiteral("Magnifies %1 times").arg(QLatin1String(factors[i])));
    describe(Button1, QStringLiteral("About"), QStringLiteral("About Vistrel and its help (F1)"));
    describe(cursorcheckbox, QStringLiteral("Show cursor"),
             QStringLiteral("Draws a pointer marker into the zoomed view"));
    describe(colpanel, QStringLiteral("Colour swatch"),
             QStringLiteral("The colour of the pixel under the pointer"));
    describe(rgblabel, QStringLiteral("Colour under the pointer"),
             QStringLiteral("Click to switch between RGB and hexadecimal"));
    describe(xyLabel, QStringLiteral("Pointer position"),
             QStringLiteral("The pointer's screen coordinates, x and y"));
}

QRadioButton* TForm1::ZoomButton(int index) const {
    QRadioButton* const buttons[] = {rbx1, rbx1_5, rbx2, rbx3, rbx4, rbx6, rbx9, rbx12, rbx15};
    return buttons[index];
}

void TForm1::ConnectHandlers() {
    connect(Timer1, &QTimer::timeout, this, [this] { Guarded([this] { Timer1Timer(); }); });
    connect(Timer2, &QTimer::timeout, this, [this] { Guarded([this] { Timer2Timer(); }); });
    // Check boxes report every change of state, from a click, a key or code.
    connect(cbontop, &QCheckBox::toggled, this, [this] { Guarded([this] { cbontopClick(); }); });
    connect(cbinterpolate, &QCheckBox::toggled, this,
            [this] { Guarded([this] { cbinterpolateClick(); }); });
    connect(cursorcheckbox, &QCheckBox::toggled, this,
            [this] { Guarded([this] { cursorcheckboxClick(); }); });
    connect(rgblabel, &ClickableLabel::clicked, this,
            [this] { Guarded([this] { rgblabelClick(); }); });
    connect(Button1, &QPushButton::clicked, this, [this] { Guarded([this] { Button1Click(); }); });
    // A zoom button reports only becoming checked; a click on the checked one says nothing.
    for (int i = 0; i < 9; ++i) {
        QRadioButton* button = ZoomButton(i);
        const int code = kMagCodes[i];
        connect(button, &QRadioButton::toggled, this, [this, button, code](bool checked) {
            if (checked) Guarded([&] { ZoomClick(button, code); });
        });
    }
}

void TForm1::FormCreate() {
    Timer2->setInterval(kPassMs);
    try {
        readregistry();
    } catch (const StoreError& e) {
        // Reported once; start-up goes on with what was loaded before the bad value.
        ShowErrorBox(this, QString::fromUtf8(e.what()));
    }
    Settings s = CurrentSettings();
    const QScreen* primary = QGuiApplication::primaryScreen();
    const QSize screenSize = primary ? primary->geometry().size() : QSize(1024, 768);
    CheckPosition(s, screenSize.width(), screenSize.height());
    SetOuterBounds(s[kLeft], s[kTop], s[kWidth], s[kHeight]);

    rgblabel->clear();
    xyLabel->clear();
    colpanel->setPalette(Panel2->palette());
    if (!IsMagCode(state_.MagCode)) state_.MagCode = kDefaultMagCode;
    for (int i = 0; i < 9; ++i)
        if (kMagCodes[i] == state_.MagCode) ZoomButton(i)->setChecked(true);
    cbontop->setChecked(state_.StayOnTop);
    cbinterpolate->setChecked(state_.InterpolateOn);
    cursorcheckbox->setChecked(state_.CursorOn);
}

void TForm1::FormShow() {
    if (state_.StayOnTop) cbontopClick();
    Timer2Timer();
}

void TForm1::FormDestroy() {
    destroyed_ = true;
    writeregistry();
}

Settings TForm1::CurrentSettings() const {
    Settings s;
    s[kOnTop] = state_.StayOnTop;
    s[kInterpolate] = state_.InterpolateOn;
    s[kCursor] = state_.CursorOn;
    const QRect outer = frameGeometry();
    s[kLeft] = outer.x();
    s[kTop] = outer.y();
    s[kWidth] = wantedOuter_.isValid() ? wantedOuter_.width() : outer.width();
    s[kHeight] = wantedOuter_.isValid() ? wantedOuter_.height() : outer.height();
    s[kMagnification] = state_.MagCode;
    return s;
}

void TForm1::ApplySettings(const Settings& s) {
    state_.StayOnTop = s[kOnTop];
    state_.InterpolateOn = s[kInterpolate];
    state_.CursorOn = s[kCursor];
    state_.MagCode = s[kMagnification];
    SetOuterBounds(s[kLeft], s[kTop], s[kWidth], s[kHeight]);
}

void TForm1::readregistry() {
    Settings s = CurrentSettings();
    try {
        LoadSettings(store_, s);
    } catch (...) {
        ApplySettings(s);  // what was loaded before the failure stays applied
        throw;
    }
    ApplySettings(s);
}

void TForm1::writeregistry() {
    SaveSettings(store_, CurrentSettings());
}

void TForm1::SetOuterBounds(int left, int top, int width, int height) {
    // The window system places the frame at (left, top); the client area is the
    // outer size less the frame, which is known once the window is shown.
    wantedOuter_ = QSize(std::max(width, 150), std::max(height, 150));
    move(left, top);
    RequestClientSize(wantedOuter_ - frameMargins_);
}

void TForm1::RequestClientSize(QSize size) {
    requestedClient_ = size.expandedTo(minimumSize());
    resize(requestedClient_);
}

void TForm1::FollowFrame() {
    const QSize margins = frameGeometry().size() - size();
    if (margins != frameMargins_) {
        frameMargins_ = margins;
        // The outer size never goes below 150 x 150.
        setMinimumSize(std::max(0, 150 - margins.width()), std::max(0, 150 - margins.height()));
        if (wantedOuter_.isValid()) RequestClientSize(wantedOuter_ - margins);
    }
    // Once shown, the asked-for size is done with when it took effect, or when
    // someone else (the user, the window manager) resized the window since.
    if (wantedOuter_.isValid() && isVisible() &&
        (frameGeometry().size() == wantedOuter_ || size() != requestedClient_))
        wantedOuter_ = QSize();
}

QSize TForm1::OuterSize() const {
    // The frame and caption included, as the window system reports them; a window
    // without a window manager has no frame.
    return frameGeometry().size();
}

void TForm1::FormResize() {
    FollowFrame();
    const QSize outer = OuterSize();
    Panel1->resize(outer.width() - 22, outer.height() - 105);
    Image1->resize(Panel1->width() - 15, Panel1->height() - 16);
    view_.SetSize(Image1->width(), Image1->height());
    Button1->move(Panel1->width() - 7, Button1->y());
    xyLabel->move(Button1->x() - 96, xyLabel->y());
    // Panel2 is aligned to the bottom: the full client width, 60 high.
    Panel2->setGeometry(0, height() - 60, width(), 60);
}

void TForm1::Timer1Timer() {
    state_.GrabBusy = false;
}

void TForm1::Timer2Timer() {
    if (isMinimized()) return;
    const Point p = screen_.CursorPos();
    if (state_.GrabBusy) return;
    GrabScreen(p.x, p.y);
    // Assigning the interval a running timer already has would restart it.
    if (Timer1->interval() != kPassMs) Timer1->start(kPassMs);
    state_.GrabBusy = true;
}

void TForm1::GrabScreen(int x, int y) {
    const Point pointer{x, y};
    const int w = Image1->width(), h = Image1->height();
    const Rect display = DisplayUnderPointer(pointer, screen_.Displays());
    const PassGeometry g = ComputePassGeometry(pointer, w, h, state_.MagCode, display);
    const RenderResult captured = CaptureSource(screen_, g, source_);

    // The read-out, before anything is zoomed.
    const std::uint32_t colour = captured == RenderResult::Drawn
                                     ? ColourAt(screen_, source_, g.SourceRect, pointer)
                                     : screen_.PixelColour(pointer);
    rgblabel->setText(QString::fromStdString(ColourText(colour, state_.HexMode)));
    rgblabel->adjustSize();
    const QColor swatch(colour & 0xff, (colour >> 8) & 0xff, (colour >> 16) & 0xff);
    if (colpanel->palette().color(QPalette::Window) != swatch) {
        QPalette p = colpanel->palette();
        p.setColor(QPalette::Window, swatch);
        colpanel->setPalette(p);
    }
    xyLabel->setText(QString::fromStdString(PositionText(pointer)));

    view_.SetSize(w, h);
    switch (captured) {
        case RenderResult::EmptySource:  // the view is smaller than one zoomed pixel pair
            ShowEmptyView();
            return;
        case RenderResult::CaptureFailed:  // said once, in the view, until capture works
            Image1->SetMessage(QString::fromStdString(screen_.Problem()));
            return;
        case RenderResult::Drawn:
            ZoomInto(source_, view_, state_.InterpolateOn, state_.CursorOn, g.MarkerPos);
            Image1->SetMessage({});
            // A still pointer over a still screen gives the same picture pass after
            // pass: repainting it would change no pixel, so only changes are shown.
            if (!SamePixels(view_, shown_)) {
                shown_ = view_;
                Image1->update();
            }
            return;
    }
}

bool TForm1::SamePixels(const Bitmap& a, const Bitmap& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
    const std::size_t bytes = 3 * static_cast<std::size_t>(a.Width());
    for (int r = 0; r < a.Height(); ++r)
        if (std::memcmp(a.ScanLine(r), b.ScanLine(r), bytes) != 0) return false;
    return true;
}

void TForm1::ShowEmptyView() {
    shown_ = Bitmap();
    QImage image = BitmapAsImage(view_);
    if (!image.isNull()) image.fill(Panel1->palette().color(QPalette::Window));
    Image1->update();
}

void TForm1::cbontopClick() {
    state_.StayOnTop = cbontop->isChecked();
    SetTopMost(state_.StayOnTop);
}

void TForm1::SetTopMost(bool on) {
    ++topMostRequests_;
    QWindow* window = windowHandle();
    if (window && isVisible()) {
        // Switches the state live (_NET_WM_STATE_ABOVE) without re-creating the window.
        window->setFlag(Qt::WindowStaysOnTopHint, on);
    } else {
        setWindowFlag(Qt::WindowStaysOnTopHint, on);
    }
}

void TForm1::cbinterpolateClick() {
    state_.InterpolateOn = cbinterpolate->isChecked();
}

void TForm1::cursorcheckboxClick() {
    state_.CursorOn = cursorcheckbox->isChecked();
}

void TForm1::rgblabelClick() {
    state_.HexMode = !state_.HexMode;
}

void TForm1::ZoomClick(QRadioButton* button, int code) {
    if (button->isChecked()) state_.MagCode = code;
}

void TForm1::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (!e->spontaneous()) Guarded([this] { FormShow(); });
}

void TForm1::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    FormResize();
}

void TForm1::Button1Click() {
    ++aboutOpenings_;
    TAboutForm about(this);  // gone however its modal run ends
    about.exec();
}

void TForm1::FormKeyDown(int key, Qt::KeyboardModifiers shift) {
    // The modifiers are compared as a whole: Ctrl+Shift+C is not Ctrl+C.
    const Qt::KeyboardModifiers held =
        shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (held == Qt::ControlModifier) {
        if (key == Qt::Key_C) CopyView();
        if (key == Qt::Key_U) copyunmagimagetoclipboard();
    } else if (held == Qt::NoModifier && key == Qt::Key_F1) {
        Button1Click();
    }
}

bool TForm1::FormKeyPress(QChar key) {
    if (key.unicode() == 27) {
        Terminate();
        return true;
    }
    if (key == QLatin1Char('H') || key == QLatin1Char('h')) Button1Click();
    return false;
}

void TForm1::Terminate() {
    // The program ends even when the save fails (its error is shown first).
    struct Quit {
        ~Quit() { QCoreApplication::quit(); }
    } quit;
    if (!destroyed_) FormDestroy();
}

void TForm1::CopyView() {
    // Exactly what the last pass drew, marker included.
    clipboard_.PutImage(view_);
}

void TForm1::copyunmagimagetoclipboard() {
    const Point p = screen_.CursorPos();  // where the pointer is now, not at the last pass
    const Rect display = DisplayUnderPointer(p, screen_.Displays());
    const Rect area =
        ComputePassGeometry(p, Image1->width(), Image1->height(), state_.MagCode, display)
            .SourceRect;
    Bitmap copy;
    if (!screen_.Capture(area, copy)) copy.SetSize(area.Width(), area.Height());
    clipboard_.PutImage(copy);
    QCoreApplication::processEvents();
}

bool TForm1::Accelerator(const QKeyEvent* e) {
    // I and S, alone or with Alt (or Shift), focus and toggle their boxes.
    if (e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) return false;
    QCheckBox* box = e->key() == Qt::Key_I   ? cbinterpolate
                     : e->key() == Qt::Key_S ? cbontop
                                             : nullptr;
    if (!box) return false;
    box->setFocus(Qt::ShortcutFocusReason);
    box->setChecked(!box->isChecked());
    return true;
}

bool TForm1::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::ShortcutOverride) {
        // Take Alt+I and Alt+S as keys, so they toggle at once like I and S.
        const auto* k = static_cast<QKeyEvent*>(e);
        if ((k->key() == Qt::Key_I || k->key() == Qt::Key_S) &&
            !(k->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) {
            e->accept();
            return true;
        }
    }
    if (e->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, e);
    // A key the focused control ignores travels on to its parents: look at it once,
    // at the control that gets it first.
    QWidget* first = focusWidget() ? focusWidget() : this;
    if (watched != first) return false;
    const auto* k = static_cast<QKeyEvent*>(e);
    bool taken = false;
    Guarded([&] {
        FormKeyDown(k->key(), k->modifiers());
        if (Accelerator(k)) {
            taken = true;
            return;
        }
        if (k->text().size() == 1) taken = FormKeyPress(k->text().at(0));
    });
    return taken;
}

void TForm1::WatchKeys(QObject* widget) {
    widget->installEventFilter(this);
    for (QObject* child : widget->children())
        if (child->isWidgetType()) WatchKeys(child);
}

void TForm1::childEvent(QChildEvent* e) {
    QWidget::childEvent(e);
    if (e->added() && e->child()->isWidgetType()) e->child()->installEventFilter(this);
}

void TForm1::moveEvent(QMoveEvent* e) {
    QWidget::moveEvent(e);
    FollowFrame();
}

void TForm1::closeEvent(QCloseEvent* e) {
    // The close box ends the program through the normal shutdown, which saves.
    QWidget::closeEvent(e);
    Guarded([this] { Terminate(); });
}

}  // namespace vistrel
