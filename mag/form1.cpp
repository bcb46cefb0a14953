#include "mag/form1.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QMessageBox>
#include <QScreen>
#include <QShowEvent>
#include <QWindow>

#include <exception>

#include "about/about_form.h"
#include "mag/logic/design_scale.h"
#include "mag/logic/form_layout.h"
#include "mag/logic/readout.h"
#include "mag/screen_reader_texts.h"
#include "mag/zoom_row_focus.h"
#include "platform/design_font.h"
#include "platform/device_pixels.h"

namespace vistrel {
namespace {

constexpr int kPassMs = 35;

QColor AsQColor(std::uint32_t colour) {  // red in the low byte
    return QColor(colour & 0xff, (colour >> 8) & 0xff, (colour >> 16) & 0xff);
}

}  // namespace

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

template <typename Sender, typename Signal>
void TForm1::Wire(Sender* sender, Signal signal, void (TForm1::*handler)()) {
    connect(sender, signal, this,
            [this, handler] { Guarded([this, handler] { (this->*handler)(); }); });
}

TForm1::TForm1(FormServices services, QWidget* parent)
    : QWidget(parent), services_(services), pass_(services.screen), bounds_(*this) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Vistrel"));
    // A system menu and a minimise box, no maximise box.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFont(DesignFont(design::kFontPixels));
    setMinimumSize(kMinimumOuterSize, kMinimumOuterSize);
    ui_.Build(this, pass_.View());
    DescribeForScreenReaders(this, ui_);
    ConnectHandlers();
    new ZoomRowFocus({ui_.zoom.begin(), ui_.zoom.end()});
    new KeyRouter(*this, {
                             [this](int key, Qt::KeyboardModifiers m) {
                                 Guarded([&] { FormKeyDown(key, m); });
                             },
                             [this](int key) { return ToggleAccelerator(key); },
                             [this](QChar c) {
                                 bool taken = false;
                                 Guarded([&] { taken = FormKeyPress(c); });
                                 return taken;
                             },
                         });
    Guarded([this] { FormCreate(); });
    Rescale();
}

TForm1::~TForm1() {
    if (!destroyed_) Guarded([this] { FormDestroy(); });
}

void TForm1::ConnectHandlers() {
    Wire(ui_.Timer1, &QTimer::timeout, &TForm1::Timer1Timer);
    Wire(ui_.Timer2, &QTimer::timeout, &TForm1::Timer2Timer);
    // Check boxes report every change of state, from a click, a key or code.
    Wire(ui_.cbontop, &QCheckBox::toggled, &TForm1::cbontopClick);
    Wire(ui_.cbinterpolate, &QCheckBox::toggled, &TForm1::cbinterpolateClick);
    Wire(ui_.cursorcheckbox, &QCheckBox::toggled, &TForm1::cursorcheckboxClick);
    Wire(ui_.rgblabel, &ClickableLabel::clicked, &TForm1::rgblabelClick);
    Wire(ui_.Button1, &QPushButton::clicked, &TForm1::Button1Click);
    // A zoom button reports only becoming checked; a click on the checked one says nothing.
    for (std::size_t i = 0; i < kZoomTable.size(); ++i) {
        QRadioButton* button = ui_.zoom[i];
        const int code = kZoomTable[i].code;
        connect(button, &QRadioButton::toggled, this, [this, button, code](bool checked) {
            if (checked)
                Guarded([&] {
                    if (button->isChecked()) state_.MagCode = code;
                });
        });
    }
}

void TForm1::FormCreate() {
    ui_.Timer2->setInterval(kPassMs);
    readregistry();
    ui_.rgblabel->clear();
    ui_.xyLabel->clear();
    ui_.colpanel->setPalette(ui_.Panel2->palette());
    // Selecting and ticking raise the controls' handlers, which bring the state in.
    ui_.ZoomButtonFor(state_.MagCode)->setChecked(true);
    ui_.cbontop->setChecked(state_.StayOnTop);
    ui_.cbinterpolate->setChecked(state_.InterpolateOn);
    ui_.cursorcheckbox->setChecked(state_.CursorOn);
}

void TForm1::FormShow() {
    if (state_.StayOnTop) cbontopClick();
    Timer2Timer();
}

void TForm1::FormDestroy() {
    destroyed_ = true;
    writeregistry();
}

void TForm1::readregistry() {
    // Loaded, checked and applied once; a value the store cannot read is reported
    // once and start-up goes on with what was loaded before it.
    std::string error;
    // The screen services count device pixels; the window's bounds are stored in
    // device-independent pixels, as Qt places windows.
    const std::vector<Rect> displays = IndependentFromDevice(services_.screen.Displays());
    const Rect firstStart = displays.empty() ? Rect{} : AvailablePart(displays.front());
    ApplySettings(LoadStartupSettings(services_.store, displays, error, firstStart));
    if (!error.empty()) ShowErrorBox(this, QString::fromStdString(error));
}

void TForm1::writeregistry() {
    SaveSettings(services_.store, CurrentSettings());
}

void TForm1::ApplySettings(const Settings& s) {
    state_.StayOnTop = s[kOnTop];
    state_.InterpolateOn = s[kInterpolate];
    state_.CursorOn = s[kCursor];
    state_.MagCode = s[kMagnification];
    bounds_.Set(s[kLeft], s[kTop], s[kWidth], s[kHeight]);
}

Settings TForm1::CurrentSettings() const {
    Settings s;
    s[kOnTop] = state_.StayOnTop;
    s[kInterpolate] = state_.InterpolateOn;
    s[kCursor] = state_.CursorOn;
    const QRect outer = bounds_.Stored();
    s[kLeft] = outer.x();
    s[kTop] = outer.y();
    s[kWidth] = outer.width();
    s[kHeight] = outer.height();
    s[kMagnification] = state_.MagCode;
    return s;
}

void TForm1::Rescale() {
    ppi_ = LogicalPpi(*this);
    ui_.PlaceControls(this, ppi_);
    LayOut();
}

void TForm1::FollowScreen() {
    // A move to a monitor of another scale or pixels per inch: lay out again and
    // follow the new monitor's changes.
    disconnect(screenDpi_);
    if (QScreen* s = windowHandle() ? windowHandle()->screen() : nullptr)
        screenDpi_ = connect(s, &QScreen::logicalDotsPerInchChanged, this, [this] { Rescale(); });
    Rescale();
}

void TForm1::FormResize() {
    bounds_.FollowFrame();
    LayOut();
}

void TForm1::LayOut() {
    const QSize outer = bounds_.Size();
    const ResizeLayout l = LayoutForOuterSize(outer.width(), outer.height(), OffsetsForPpi(ppi_));
    ui_.Panel1->resize(l.panel1Width, l.panel1Height);
    ui_.Image1->resize(l.image1Width, l.image1Height);
    const QSize view = ui_.Image1->DeviceSize();
    pass_.ResizeView(view.width(), view.height());
    ui_.Button1->move(l.button1Left, ui_.Button1->y());
    ui_.xyLabel->move(l.xyLabelLeft, ui_.xyLabel->y());
    // Panel2 is aligned to the bottom: the full client width, its designed height.
    const int panel2Height = ScaleToPpi(design::kPanel2.height, ppi_);
    ui_.Panel2->setGeometry(0, height() - panel2Height, width(), panel2Height);
}

void TForm1::Timer1Timer() {
    state_.GrabBusy = false;
}

void TForm1::Timer2Timer() {
    if (isMinimized()) return;
    const Point p = services_.screen.CursorPos();
    if (state_.GrabBusy) return;
    GrabScreen(p.x, p.y);
    // Assigning the interval a running timer already has would restart it.
    if (ui_.Timer1->interval() != kPassMs) {
        // Both timers start at one instant, so with equal intervals they fall due
        // together and the program wakes once a period, not twice.
        ui_.Timer2->start();
        ui_.Timer1->start(kPassMs);
    }
    state_.GrabBusy = true;
}

void TForm1::GrabScreen(int x, int y) {
    const Point pointer{x, y};
    const QSize view = ui_.Image1->DeviceSize();  // the pass works in device pixels
    const CapturePass::Result r = pass_.Run(pointer, view.width(), view.height(), state_);
    ShowReadouts(r.colour, pointer);
    switch (r.outcome) {
        case RenderResult::EmptySource:  // the view is smaller than one zoomed pixel pair
            ShowEmptyView();
            return;
        case RenderResult::CaptureFailed:  // said once, in the view, until capture works
            ui_.Image1->SetMessage(QString::fromStdString(pass_.Problem()));
            return;
        case RenderResult::Drawn:
            ui_.Image1->SetMessage({});
            // A screen shown with something it cannot tell (where the pointer is).
            ui_.Image1->SetNote(QString::fromStdString(pass_.Problem()));
            if (const Rect& c = r.changed; !c.Empty())
                ui_.Image1->UpdatePixels(QRect(c.left, c.top, c.Width(), c.Height()));
            return;
    }
}

void TForm1::ShowReadouts(std::uint32_t colour, Point pointer) {
    // A pass at rest changes nothing here: only changed texts are laid out again.
    const QString text = QString::fromStdString(ColourText(colour, state_.HexMode));
    if (text != ui_.rgblabel->text()) {
        ui_.rgblabel->SetReadout(text);
        ui_.rgblabel->adjustSize();
    }
    const QColor swatch = AsQColor(colour);
    if (ui_.colpanel->palette().color(QPalette::Window) != swatch) {
        QPalette p = ui_.colpanel->palette();
        p.setColor(QPalette::Window, swatch);
        ui_.colpanel->setPalette(p);
    }
    ui_.xyLabel->SetReadout(QString::fromStdString(PositionText(pointer)));
}

void TForm1::ShowEmptyView() {
    const QColor panel = ui_.Panel1->palette().color(QPalette::Window);
    pass_.FillView(std::uint32_t(panel.red()) | panel.green() << 8 | panel.blue() << 16);
    ui_.Image1->update();
}

void TForm1::cbontopClick() {
    state_.StayOnTop = ui_.cbontop->isChecked();
    services_.stacking.SetTopMost(*this, state_.StayOnTop);
}

void TForm1::cbinterpolateClick() {
    state_.InterpolateOn = ui_.cbinterpolate->isChecked();
}

void TForm1::cursorcheckboxClick() {
    state_.CursorOn = ui_.cursorcheckbox->isChecked();
}

void TForm1::rgblabelClick() {
    state_.HexMode = !state_.HexMode;
}

void TForm1::Button1Click() {
    TAboutForm about(this);  // gone however its modal run ends
    about.exec();
}

void TForm1::FormKeyDown(int key, Qt::KeyboardModifiers modifiers) {
    // The modifiers are compared as a whole: Ctrl+Shift+C is not Ctrl+C.
    const Qt::KeyboardModifiers held =
        modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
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

bool TForm1::ToggleAccelerator(int key) {
    // I and S focus and toggle their boxes.
    QCheckBox* box = key == Qt::Key_I ? ui_.cbinterpolate : ui_.cbontop;
    box->setFocus(Qt::ShortcutFocusReason);
    box->setChecked(!box->isChecked());
    return true;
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
    services_.clipboard.PutImage(pass_.View());
}

void TForm1::copyunmagimagetoclipboard() {
    // Where the pointer is now, not where it was at the last pass.
    const Point p = services_.screen.CursorPos();
    const QSize view = ui_.Image1->DeviceSize();
    services_.clipboard.PutImage(pass_.Unmagnified(p, view.width(), view.height(), state_.MagCode));
    QCoreApplication::processEvents();
}

void TForm1::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (QWindow* w = windowHandle(); w && !screenDpi_) {
        connect(w, &QWindow::screenChanged, this, &TForm1::FollowScreen, Qt::UniqueConnection);
        FollowScreen();
    }
    if (!e->spontaneous()) Guarded([this] { FormShow(); });
}

void TForm1::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    FormResize();
}

void TForm1::moveEvent(QMoveEvent* e) {
    QWidget::moveEvent(e);
    bounds_.FollowFrame();
}

void TForm1::closeEvent(QCloseEvent* e) {
    // The close box ends the program through the normal shutdown, which saves.
    QWidget::closeEvent(e);
    Guarded([this] { Terminate(); });
}

}  // namespace vistrel
