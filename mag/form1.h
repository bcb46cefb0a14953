// The magnifier's main window: the zoom view, the read-outs and the controls
// below them, the timers that drive the capture passes, and its lifecycle.
#pragma once

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QWidget>

#include "core/bitmap.h"
#include "core/registry_store.h"
#include "mag/logic/magnifier_state.h"
#include "mag/logic/settings.h"
#include "mag/view_widget.h"
#include "platform/clipboard.h"
#include "platform/screen_services.h"

namespace vistrel {

// A label that reports clicks (the colour read-out flips its form on a click).
class ClickableLabel : public QLabel {
    Q_OBJECT
  public:
    using QLabel::QLabel;
  signals:
    void clicked();

  protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
};

class TForm1 : public QWidget {
    Q_OBJECT
  public:
    TForm1(ScreenServices& screen, RegistryStore& store, ClipboardService& clipboard,
           QWidget* parent = nullptr);
    ~TForm1() override;

    MagnifierState& State() { return state_; }
    const Bitmap& ViewBitmap() const { return view_; }

    // Lifecycle.
    void FormCreate();
    void FormShow();
    void FormDestroy();
    void FormResize();

    // Settings.
    void readregistry();
    void writeregistry();
    // The window's outer bounds (frame included) and state as stored values.
    Settings CurrentSettings() const;
    // How often the window was asked to enter (true) or leave the top-most band.
    int TopMostRequests() const { return topMostRequests_; }

    // The capture cycle.
    void Timer1Timer();
    void Timer2Timer();
    void GrabScreen(int x, int y);

    // Commands.
    void cbontopClick();
    void cbinterpolateClick();
    void cursorcheckboxClick();
    void rgblabelClick();
    void Button1Click();
    // Keys, seen before the focused control: Ctrl+C, Ctrl+U and F1 ...
    void FormKeyDown(int key, Qt::KeyboardModifiers shift);
    // ... and typed characters: Esc quits, H or h opens the About dialog.
    // Returns true when the character is taken (the control does not get it).
    bool FormKeyPress(QChar key);
    void CopyView();
    void copyunmagimagetoclipboard();
    // Ends the program through the normal shutdown, which saves the settings.
    void Terminate();
    // How many About dialogs were opened (each is gone when its run ends).
    int AboutOpenings() const { return aboutOpenings_; }

    // Controls, named as on the form.
    QFrame* Panel1;
    ViewWidget* Image1;
    QFrame* Panel2;
    QCheckBox* cbontop;
    QCheckBox* cbinterpolate;
    QGroupBox* RadioGroup1;
    QRadioButton* rbx1;
    QRadioButton* rbx1_5;
    QRadioButton* rbx2;
    QRadioButton* rbx3;
    QRadioButton* rbx4;
    QRadioButton* rbx6;
    QRadioButton* rbx9;
    QRadioButton* rbx12;
    QRadioButton* rbx15;
    QPushButton* Button1;
    QCheckBox* cursorcheckbox;
    QFrame* colpanel;
    ClickableLabel* rgblabel;
    QLabel* xyLabel;
    QTimer* Timer1;
    QTimer* Timer2;

    // The zoom button of each magnification code, in the order x1 .. x15.
    QRadioButton* ZoomButton(int index) const;

  protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void childEvent(QChildEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

  private:
    void BuildControls();
    void DescribeForScreenReaders();
    void ConnectHandlers();
    void ZoomClick(QRadioButton* button, int code);
    void ShowEmptyView();
    static bool SamePixels(const Bitmap& a, const Bitmap& b);
    void ApplySettings(const Settings& s);
    void SetOuterBounds(int left, int top, int width, int height);
    void FollowFrame();
    void RequestClientSize(QSize size);
    void SetTopMost(bool on);
    bool Accelerator(const QKeyEvent* e);
    void WatchKeys(QObject* widget);
    QSize OuterSize() const;
    // Runs a handler; an exception leaving it is shown in a "Vistrel" box.
    template <typename F>
    void Guarded(F&& handler);

    ScreenServices& screen_;
    RegistryStore& store_;
    ClipboardService& clipboard_;
    int aboutOpenings_ = 0;
    QSize wantedOuter_;         // the outer size asked for, until it has taken effect
    QSize requestedClient_;     // the client size last asked for
    QSize frameMargins_{0, 0};  // outer size minus client size, as last seen
    int topMostRequests_ = 0;
    bool destroyed_ = false;
    MagnifierState state_;
    Bitmap view_;    // the view bitmap, kept at Image1's size
    Bitmap source_;  // the screen area of the current pass
    Bitmap shown_;   // the picture the view last repainted
    bool shownOnce_ = false;
};

// Shows an error as the program's error box: titled "Vistrel", the message with
// a full stop added.
void ShowErrorBox(QWidget* parent, const QString& message);

}  // namespace vistrel
