// The magnifier's main window: its lifecycle and the commands of its controls
// and keys, each handing the work to the objects that do it (the controls, the
// capture scheduler and pass, the key router, the outer bounds, the settings).
#pragma once

#include <QWidget>

#include <memory>

#include "logic/capture_scheduler.h"
#include "logic/magnifier_state.h"
#include "mag/capture_pass.h"
#include "mag/capture_timers.h"
#include "mag/key_router.h"
#include "mag/magnifier_controls.h"
#include "mag/outer_bounds.h"
#include "platform/clipboard.h"
#include "platform/screen/screen_services.h"
#include "platform/window_stacking.h"
#include "settings/settings_store.h"
#include "settings/stored_window.h"

namespace vistrel {

// What the window needs of the system.
struct WindowServices {
    ScreenServices& screen;
    SettingsStore& store;
    ClipboardService& clipboard;
    WindowStacking& stacking;
};

class MagnifierWindow : public QWidget {
  public:
    explicit MagnifierWindow(WindowServices services, QWidget* parent = nullptr);
    ~MagnifierWindow() override;

    // The controls, in their designed places.
    const MagnifierControls& Controls() const { return controls_; }
    MagnifierState& State() { return state_; }
    const Bitmap& ViewBitmap() const { return pass_.View(); }
    // The pixels per inch the controls are laid out for: the logical pixels per
    // inch of the monitor the window is on.
    int Ppi() const { return ppi_; }
    // The values the next save writes: the state and the outer bounds.
    StoredWindow CurrentStoredWindow() const;
    // The outer size now, frame and caption included, as the window system counts it.
    QSize WindowOuterSize() const { return bounds_.Size(); }

    // Lifecycle.
    // Once, while the window is built: loads the settings and sets the controls
    // from them (each control's handler brings its value into the state).
    void SetUpFromSettings();
    // Each time the window is shown: stay-on-top again and a first pass at once.
    void ApplyOnShow();
    // Once, when the program ends: saves the settings.
    void SaveAtExit();
    void FollowResize();
    void LoadSettings();
    void SaveSettings();

    // The capture cycle, as the scheduler (logic/capture_scheduler.h) decides
    // it: the gate timer's tick, and the capture timer's.
    void ReopenCaptureGate();
    void CaptureIfDue();
    // The screen reported a change.
    void FollowChange();
    // Something a pass shows changed in the window (an option, the view's
    // size): a pass runs as soon as the gate lets it.
    void WantPass();
    // The capture cycle follows the screen's reports.
    bool FollowsChanges() const { return scheduler_.FollowsChanges(); }
    const CaptureScheduler& Scheduler() const { return scheduler_; }
    const CaptureTimers& Timers() const { return timers_; }
    // One pass around the pointer at (x, y): the view, the marker, the read-outs.
    void CaptureAround(int x, int y);

    // Commands.
    void ApplyStayOnTop();
    void ApplyInterpolate();
    void ApplyShowCursor();
    void ToggleColourForm();
    void ShowAbout();
    // Keys, seen before the focused control: Ctrl+C, Ctrl+U and F1 ...
    void HandleKeyDown(int key, Qt::KeyboardModifiers modifiers);
    // ... and typed characters: Esc quits, H or h opens the About dialog.
    // Returns true when the character is taken (the control does not get it).
    bool HandleCharacter(QChar key);
    void CopyZoomedView();
    void CopyUnmagnifiedArea();
    // Ends the program through the normal shutdown, which saves the settings.
    enum class QuitCause { User, Signal };
    void Quit(QuitCause cause = QuitCause::User);

  protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;

  private:
    void ConnectHandlers();
    void SetUpCaptureCycle();
    // The pass the scheduler found due: the pointer read, the screen's reports
    // up to it forgotten, and a pass around it.
    void RunPass();
    // Lays the controls out again for the monitor the window is on now.
    void Rescale();
    void FollowScreen();
    // Places what follows the outer size (the view, the bottom panel, ...).
    void LayOut();
    void ApplyStoredWindow(const StoredWindow& stored);
    void ShowReadouts(std::uint32_t colour, Point pointer);
    void ShowEmptyView();
    bool ToggleAccelerator(int key);
    // Runs a handler; an exception leaving it is shown in a "Vistrel" box.
    template <typename F>
    void Guarded(F&& handler);
    // Connects a control's signal to a handler, run guarded.
    template <typename Sender, typename Signal>
    void Wire(Sender* sender, Signal signal, void (MagnifierWindow::*handler)());

    WindowServices services_;
    MagnifierState state_;
    CapturePass pass_;
    OuterBounds bounds_;
    MagnifierControls controls_;
    CaptureTimers timers_;
    CaptureScheduler scheduler_;  // when passes run
    bool destroyed_ = false;
    int ppi_ = 0;
    QMetaObject::Connection screenDpi_;  // the current monitor's pixels per inch changing
};

// Shows an error as the program's error box: titled "Vistrel", the message with
// a full stop added.
void ShowErrorBox(QWidget* parent, const QString& message);

}  // namespace vistrel
