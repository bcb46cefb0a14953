// When the magnifier's capture passes run. A pass closes the gate, and the
// gate's timer opens it again a period (35 ms) after the pass began: at most one
// pass a period, and never two without the event loop running in between.
// Over a screen that reports its changes (X11, the portal) a pass runs when one
// comes, at once or when the gate reopens; with none, the window rests and no
// timer runs. Other screens are read every period: a pass timer ticks every
// 35 ms, together with the gate's, and runs a pass unless the gate is closed.
// No pass runs while the window is minimised; back from it, the view catches up.
#pragma once

#include <functional>

namespace vistrel {

// The scheduler's two timers. Whoever owns them delivers their ticks: the gate
// timer's to CaptureScheduler::GateDue, the pass timer's to PassIfDue.
class CaptureClock {
  public:
    virtual ~CaptureClock() = default;
    // The gate timer ticks `ms` from now: once, or every `ms` when `repeat`.
    // Starting it again starts it over.
    virtual void StartGate(int ms, bool repeat) = 0;
    // The pass timer ticks every `ms`, from now.
    virtual void StartPassTimer(int ms) = 0;
};

class CaptureScheduler {
  public:
    static constexpr int kPeriodMs = 35;

    // `runPass` makes one pass now: the scheduler found it due.
    CaptureScheduler(CaptureClock& clock, std::function<void()> runPass);

    // Once, before the first pass: passes follow the screen's reports
    // (`waitForChange` is its ScreenServices::WaitForChange) ...
    void FollowChanges(std::function<bool()> waitForChange);
    // ... or the screen is read every period, the pass timer running from now.
    void Poll();
    bool FollowsChanges() const { return followsChanges_; }

    // The window was shown (minimised or not): a first pass at once.
    void Shown(bool minimised);
    void Hidden();
    // The window's state changed; back from being minimised, the view catches up.
    void MinimisedChanged(bool minimised);
    // Something a pass shows changed in the window (an option, the view's size):
    // a pass runs as soon as the gate lets it. Over a polled screen the pass
    // timer's next tick shows it.
    void WantPass();
    // The screen reported a change.
    void ScreenChanged();
    // A pass now, unless the gate is closed or the window minimised: the pass
    // timer's tick.
    void PassIfDue();
    // The gate timer's tick: the gate opens. Over a screen that reports its
    // changes, what came while it was closed is shown now; with nothing, the
    // window rests until the screen reports something.
    void GateDue();
    bool GateClosed() const { return gateClosed_; }

  private:
    CaptureClock& clock_;
    std::function<void()> runPass_;
    std::function<bool()> waitForChange_;
    bool followsChanges_ = false;  // the screen reports its changes
    bool polling_ = false;         // the polled mode's timers run, from the first pass on
    bool gateClosed_ = false;      // a pass ran and the gate timer has not ticked since
    bool passWanted_ = false;      // by the window, since the last pass
    bool shown_ = false;
    bool minimised_ = false;
};

}  // namespace vistrel
