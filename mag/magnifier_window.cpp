#include "mag/magnifier_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHideEvent>
#include <QMessageBox>
#include <QScreen>
#include <QShowEvent>
#include <QWindow>

#include <algorithm>
#include <exception>

#include "about/about_dialog.h"
#include "design/design_font.h"
#include "logic/design_scale.h"
#include "logic/readout.h"
#include "logic/window_layout.h"
#include "mag/screen_reader_texts.h"
#include "mag/zoom_row_focus.h"
#include "platform/device_pixels.h"
#include "settings/window_placement.h"

namespace vistrel {
namespace {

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
void MagnifierWindow::Guarded(F&& handler) {
    try {
        handler();
    } catch (const std::exception& e) {
        ShowErrorBox(this, QString::fromUtf8(e.what()));
    }
}

template <typename Sender, typename Signal>
void MagnifierWindow::Wire(Sender* sender, Signal signal, void (MagnifierWindow::*handler)()) {
    connect(sender, signal, this,
            [this, handler] { Guarded([this, handler] { (this->*handler)(); }); });
}

MagnifierWindow::MagnifierWindow(WindowServices services, QWidget* parent)
    : QWidget(parent),
      services_(services),
      pass_(services.screen),
      bounds_(*this),
      timers_(this),
      scheduler_(timers_, [this] { RunPass(); }) {
    setObjectName(QStringLiteral("MagnifierWindow"));
    setWindowTitle(QStringLiteral("Vistrel"));
    // A system menu and a minimise box, no maximise box.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFont(DesignFont(design::kFontPixels));
    setMinimumSize(kMinimumOuterSize, kMinimumOuterSize);
    controls_.Build(this, pass_.View());
    DescribeForScreenReaders(this, controls_);
    ConnectHandlers();
    new ZoomRowFocus({controls_.zoomButtons.begin(), controls_.zoomButtons.end()});
    new KeyRouter(*this, {
                             [this](int key, Qt::KeyboardModifiers m) {
                                 Guarded([&] { HandleKeyDown(key, m); });
                             },
                             [this](int key) { return ToggleAccelerator(key); },
                             [this](QChar c) {
                                 bool taken = false;
                                 Guarded([&] { taken = HandleCharacter(c); });
                                 return taken;
                             },
                         });
    Guarded([this] { SetUpFromSettings(); });
    Rescale();
    SetUpCaptureCycle();
}

MagnifierWindow::~MagnifierWindow() {
    if (scheduler_.FollowsChanges()) services_.screen.SetChangeReceiver(nullptr);
    if (!destroyed_) Guarded([this] { SaveAtExit(); });
}

void MagnifierWindow::SetUpCaptureCycle() {
    if (services_.screen.SetChangeReceiver([this] { Guarded([this] { FollowChange(); }); }))
        scheduler_.FollowChanges([this] { return services_.screen.WaitForChange(); });
    else
        scheduler_.Poll();
}

void MagnifierWindow::ConnectHandlers() {
    Wire(timers_.captureGateTimer, &QTimer::timeout, &MagnifierWindow::ReopenCaptureGate);
    Wire(timers_.captureTimer, &QTimer::timeout, &MagnifierWindow::CaptureIfDue);
    // Check boxes report every change of state, from a click, a key or code.
    Wire(controls_.stayOnTopBox, &QCheckBox::toggled, &MagnifierWindow::ApplyStayOnTop);
    Wire(controls_.interpolateBox, &QCheckBox::toggled, &MagnifierWindow::ApplyInterpolate);
    Wire(controls_.showCursorBox, &QCheckBox::toggled, &MagnifierWindow::ApplyShowCursor);
    Wire(controls_.colourReadout, &ClickableLabel::clicked, &MagnifierWindow::ToggleColourForm);
    Wire(controls_.aboutButton, &QPushButton::clicked, &MagnifierWindow::ShowAbout);
    // A zoom button reports only becoming checked; a click on the checked one says nothing.
    for (std::size_t i = 0; i < kZoomTable.size(); ++i) {
        QRadioButton* button = controls_.zoomButtons[i];
        const int code = kZoomTable[i].code;
        connect(button, &QRadioButton::toggled, this, [this, button, code](bool checked) {
            if (checked)
                Guarded([&] {
                    if (button->isChecked()) state_.zoomCode = code;
                    WantPass();
                });
        });
    }
}

void MagnifierWindow::SetUpFromSettings() {
    LoadSettings();
    controls_.colourReadout->clear();
    controls_.positionReadout->clear();
    controls_.colourSwatch->setPalette(controls_.controlPanel->palette());
    // Selecting and ticking raise the controls' handlers, which bring the state in.
    controls_.ZoomButtonFor(state_.zoomCode)->setChecked(true);
    controls_.stayOnTopBox->setChecked(state_.stayOnTop);
    controls_.interpolateBox->setChecked(state_.interpolate);
    controls_.showCursorBox->setChecked(state_.showCursor);
}

void MagnifierWindow::ApplyOnShow() {
    if (state_.stayOnTop) ApplyStayOnTop();
    scheduler_.Shown(isMinimized());
}

void MagnifierWindow::SaveAtExit() {
    destroyed_ = true;
    SaveSettings();
}

void MagnifierWindow::LoadSettings() {
    // Loaded, checked and applied once; a value the store cannot read is reported
    // once and start-up goes on with what was loaded before it.
    std::string error;
    ApplyStoredWindow(LoadStoredWindow(services_.store, services_.screen.Displays(), error));
    if (!error.empty()) ShowErrorBox(this, QString::fromStdString(error));
}

void MagnifierWindow::SaveSettings() {
    SaveStoredWindow(services_.store, CurrentStoredWindow());
}

void MagnifierWindow::ApplyStoredWindow(const StoredWindow& stored) {
    state_.stayOnTop = stored.stayOnTop;
    state_.interpolate = stored.interpolate;
    state_.showCursor = stored.showCursor;
    state_.zoomCode = stored.zoomCode;
    bounds_.Set(stored.left, stored.top, stored.width, stored.height);
}

StoredWindow MagnifierWindow::CurrentStoredWindow() const {
    const QRect outer = bounds_.Stored();
    return {outer.x(),       outer.y(),        outer.width(),      outer.height(),
            state_.zoomCode, state_.stayOnTop, state_.interpolate, state_.showCursor};
}

void MagnifierWindow::Rescale() {
    const int before = ppi_ ? ppi_ : kDesignPpi;
    ppi_ = LogicalPpi(*this);
    controls_.PlaceControls(this, ppi_);
    // Above 120 ppi the designed and least outer sizes grow with the controls. A
    // window still at the designed size (a first start) takes the new one; a
    // size of the user's own stays, raised to the least size if need be.
    bounds_.SetMinimum(MinimumOuterSize(ppi_));
    const OuterSize was = DesignedOuterSize(before), now = DesignedOuterSize(ppi_);
    const QRect outer = bounds_.Stored();
    if (!(was == now) && outer.size() == QSize(was.width, was.height)) {
        Rect wanted{outer.left(), outer.top(), outer.left() + now.width, outer.top() + now.height};
        if (const QScreen* s = screen()) {
            const QRect a = s->availableGeometry();
            wanted = FitInside(wanted, {a.left(), a.top(), a.right() + 1, a.bottom() + 1},
                               MinimumOuterSize(ppi_));
        }
        bounds_.Set(wanted.left, wanted.top, wanted.Width(), wanted.Height());
    }
    LayOut();
}

void MagnifierWindow::FollowScreen() {
    // A move to a monitor of another scale or pixels per inch: lay out again and
    // follow the new monitor's changes.
    disconnect(screenDpi_);
    if (QScreen* s = windowHandle() ? windowHandle()->screen() : nullptr)
        screenDpi_ = connect(s, &QScreen::logicalDotsPerInchChanged, this, [this] { Rescale(); });
    Rescale();
}

void MagnifierWindow::FollowResize() {
    bounds_.FollowFrame();
    LayOut();
}

void MagnifierWindow::LayOut() {
    const QSize outer = bounds_.Size();
    const ResizeLayout l = LayoutForOuterSize(outer.width(), outer.height(), OffsetsForPpi(ppi_));
    controls_.viewPanel->resize(l.viewPanelWidth, l.viewPanelHeight);
    controls_.zoomView->resize(l.viewWidth, l.viewHeight);
    const QSize view = controls_.zoomView->DeviceSize();
    pass_.ResizeView(view.width(), view.height());
    // The control panel is aligned to the bottom: the full client width, its
    // designed height.
    const int panelHeight = ScaleToPpi(design::kControlPanel.height, ppi_);
    // The "?" button as designed reaches 2 pixels below the panel (40 + 22 in 60):
    // raised so that the window's edge does not cut it.
    const int aboutTop = std::min(ScaleToPpi(design::kAboutButton.top, ppi_),
                                  panelHeight - controls_.aboutButton->height());
    controls_.aboutButton->move(l.aboutButtonLeft, aboutTop);
    controls_.positionReadout->move(l.positionReadoutLeft, controls_.positionReadout->y());
    controls_.controlPanel->setGeometry(0, height() - panelHeight, width(), panelHeight);
    WantPass();
}

void MagnifierWindow::ReopenCaptureGate() {
    scheduler_.GateDue();
}

void MagnifierWindow::FollowChange() {
    scheduler_.ScreenChanged();
}

void MagnifierWindow::WantPass() {
    scheduler_.WantPass();
}

void MagnifierWindow::CaptureIfDue() {
    scheduler_.PassIfDue();
}

void MagnifierWindow::RunPass() {
    const Point p = services_.screen.CursorPos();
    // What the screen reported up to the pointer's reading, this pass shows.
    if (scheduler_.FollowsChanges()) services_.screen.ForgetChanges();
    CaptureAround(p.x, p.y);
}

void MagnifierWindow::CaptureAround(int x, int y) {
    const Point pointer{x, y};
    const QSize view = controls_.zoomView->DeviceSize();  // the pass works in device pixels
    const CapturePass::Result r = pass_.Run(pointer, view.width(), view.height(), state_);
    ShowReadouts(r.colour, pointer);
    switch (r.outcome) {
        case RenderResult::EmptySource:  // the view is smaller than one zoomed pixel pair
            ShowEmptyView();
            return;
        case RenderResult::CaptureFailed:  // said once, in the view, until capture works
            controls_.zoomView->SetMessage(QString::fromStdString(pass_.Problem()));
            return;
        case RenderResult::Drawn:
            controls_.zoomView->SetMessage({});
            // A screen shown with something it cannot tell (where the pointer is).
            controls_.zoomView->SetNote(QString::fromStdString(pass_.Problem()));
            if (const Rect& c = r.changed; !c.Empty())
                controls_.zoomView->UpdatePixels(QRect(c.left, c.top, c.Width(), c.Height()));
            return;
    }
}

void MagnifierWindow::ShowReadouts(std::uint32_t colour, Point pointer) {
    // A pass at rest changes nothing here: only changed texts are laid out again.
    // A read-out's box does not follow its text: a new text is painted, not laid out.
    controls_.colourReadout->SetReadout(
        QString::fromStdString(ColourText(colour, state_.hexColour)));
    const QColor swatch = AsQColor(colour);
    if (controls_.colourSwatch->palette().color(QPalette::Window) != swatch) {
        QPalette p = controls_.colourSwatch->palette();
        p.setColor(QPalette::Window, swatch);
        controls_.colourSwatch->setPalette(p);
    }
    controls_.positionReadout->SetReadout(QString::fromStdString(PositionText(pointer)));
}

void MagnifierWindow::ShowEmptyView() {
    const QColor panel = controls_.viewPanel->palette().color(QPalette::Window);
    pass_.FillView(std::uint32_t(panel.red()) | panel.green() << 8 | panel.blue() << 16);
    controls_.zoomView->update();
}

void MagnifierWindow::ApplyStayOnTop() {
    state_.stayOnTop = controls_.stayOnTopBox->isChecked();
    services_.stacking.SetTopMost(*this, state_.stayOnTop);
}

void MagnifierWindow::ApplyInterpolate() {
    state_.interpolate = controls_.interpolateBox->isChecked();
    WantPass();
}

void MagnifierWindow::ApplyShowCursor() {
    state_.showCursor = controls_.showCursorBox->isChecked();
    WantPass();
}

void MagnifierWindow::ToggleColourForm() {
    state_.hexColour = !state_.hexColour;
    WantPass();
}

void MagnifierWindow::ShowAbout() {
    AboutDialog about(this);  // gone however its modal run ends
    about.exec();
}

void MagnifierWindow::HandleKeyDown(int key, Qt::KeyboardModifiers modifiers) {
    // The modifiers are compared as a whole: Ctrl+Shift+C is not Ctrl+C.
    const Qt::KeyboardModifiers held =
        modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (held == Qt::ControlModifier) {
        if (key == Qt::Key_C) CopyZoomedView();
        if (key == Qt::Key_U) CopyUnmagnifiedArea();
    } else if (held == Qt::NoModifier && key == Qt::Key_F1) {
        ShowAbout();
    }
}

bool MagnifierWindow::HandleCharacter(QChar key) {
    if (key.unicode() == 27) {
        Quit();
        return true;
    }
    if (key == QLatin1Char('H') || key == QLatin1Char('h')) ShowAbout();
    return false;
}

bool MagnifierWindow::ToggleAccelerator(int key) {
    // I and S focus and toggle their boxes.
    QCheckBox* box = key == Qt::Key_I ? controls_.interpolateBox : controls_.stayOnTopBox;
    box->setFocus(Qt::ShortcutFocusReason);
    box->setChecked(!box->isChecked());
    return true;
}

void MagnifierWindow::Quit(QuitCause cause) {
    // The program ends even when the save fails. A user who quit is told of the
    // failure in the error box first; after a signal nobody is there to answer a
    // box, and the store has said it on standard error.
    struct QuitAfter {
        ~QuitAfter() { QCoreApplication::quit(); }
    } quit;
    if (destroyed_) return;
    try {
        SaveAtExit();
    } catch (const StoreError& e) {
        if (cause == QuitCause::User) ShowErrorBox(this, QString::fromStdString(e.what()));
    }
}

void MagnifierWindow::CopyZoomedView() {
    // Exactly what the last pass drew, marker included.
    services_.clipboard.PutImage(pass_.View());
}

void MagnifierWindow::CopyUnmagnifiedArea() {
    // Where the pointer is now, not where it was at the last pass.
    const Point p = services_.screen.CursorPos();
    const QSize view = controls_.zoomView->DeviceSize();
    services_.clipboard.PutImage(
        pass_.Unmagnified(p, view.width(), view.height(), state_.zoomCode));
    QCoreApplication::processEvents();
}

void MagnifierWindow::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (QWindow* w = windowHandle(); w && !screenDpi_) {
        connect(w, &QWindow::screenChanged, this, &MagnifierWindow::FollowScreen,
                Qt::UniqueConnection);
        FollowScreen();
    }
    if (!e->spontaneous()) Guarded([this] { ApplyOnShow(); });
}

void MagnifierWindow::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    if (!e->spontaneous()) scheduler_.Hidden();  // a minimised window stays shown
}

void MagnifierWindow::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    FollowResize();
}

void MagnifierWindow::moveEvent(QMoveEvent* e) {
    QWidget::moveEvent(e);
    bounds_.FollowFrame();
}

void MagnifierWindow::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    if (e->type() == QEvent::WindowStateChange)
        Guarded([this] { scheduler_.MinimisedChanged(isMinimized()); });
}

void MagnifierWindow::closeEvent(QCloseEvent* e) {
    // The close box ends the program through the normal shutdown, which saves.
    QWidget::closeEvent(e);
    Guarded([this] { Quit(); });
}

}  // namespace vistrel
