// The magnifier's main window: its lifecycle and its handlers, each a thin entry
// point that hands the work to the objects that do it (the controls, the capture
// pass, the key router, the outer bounds).
#pragma once

#include <QWidget>

#include <memory>

#include "core/registry_store.h"
#include "mag/capture_pass.h"
#include "mag/form1_ui.h"
#include "mag/key_router.h"
#include "mag/logic/magnifier_state.h"
#include "mag/logic/settings.h"
#include "mag/outer_bounds.h"
#include "platform/clipboard.h"
#include "platform/screen_services.h"
#include "platform/window_stacking.h"

namespace vistrel {

// What the window needs of the system.
struct FormServices {
    ScreenServices& screen;
    RegistryStore& store;
    ClipboardService& clipboard;
    WindowStacking& stacking;
};

class TForm1 : public QWidget {
  public:
    explicit TForm1(FormServices services, QWidget* parent = nullptr);
    ~TForm1() override;

    // The controls, named as on the form.
    const Form1Ui& Ui() const { return ui_; }
    MagnifierState& State() { return state_; }
    const Bitmap& ViewBitmap() const { return pass_.View(); }
    // The pixels per inch the controls are laid out for: the logical pixels per
    // inch of the monitor the window is on.
    int Ppi() const { return ppi_; }
    // The values the next save writes: the state and the outer bounds.
    Settings CurrentSettings() const;

    // Lifecycle.
    void FormCreate();
    void FormShow();
    void FormDestroy();
    void FormResize();
    void readregistry();
    void writeregistry();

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
    void FormKeyDown(int key, Qt::KeyboardModifiers modifiers);
    // ... and typed characters: Esc quits, H or h opens the About dialog.
    // Returns true when the character is taken (the control does not get it).
    bool FormKeyPress(QChar key);
    void CopyView();
    void copyunmagimagetoclipboard();
    // Ends the program through the normal shutdown, which saves the settings.
    void Terminate();

  protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

  private:
    void ConnectHandlers();
    // Lays the controls out again for the monitor the window is on now.
    void Rescale();
    void FollowScreen();
    // Places what follows the outer size (the view, the bottom panel, ...).
    void LayOut();
    void ApplySettings(const Settings& s);
    void ShowReadouts(std::uint32_t colour, Point pointer);
    void ShowEmptyView();
    bool ToggleAccelerator(int key);
    // Runs a handler; an exception leaving it is shown in a "Vistrel" box.
    template <typename F>
    void Guarded(F&& handler);
    // Connects a control's signal to a handler, run guarded.
    template <typename Sender, typename Signal>
    void Wire(Sender* sender, Signal signal, void (TForm1::*handler)());

    FormServices services_;
    MagnifierState state_;
    CapturePass pass_;
    OuterBounds bounds_;
    Form1Ui ui_;
    bool destroyed_ = false;
    int ppi_ = 0;
    QMetaObject::Connection screenDpi_;  // the current monitor's pixels per inch changing
};

// Shows an error as the program's error box: titled "Vistrel", the message with
// a full stop added.
void ShowErrorBox(QWidget* parent, const QString& message);

}  // namespace vistrel
