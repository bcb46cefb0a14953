#include "logic/capture_scheduler.h"

#include <utility>

namespace vistrel {

CaptureScheduler::CaptureScheduler(CaptureClock& clock, std::function<void()> runPass)
    : clock_(clock), runPass_(std::move(runPass)) {}

void CaptureScheduler::FollowChanges(std::function<bool()> waitForChange) {
    followsChanges_ = true;
    waitForChange_ = std::move(waitForChange);
}

void CaptureScheduler::Poll() {
    followsChanges_ = false;
    clock_.StartPassTimer(kPeriodMs);
}

void CaptureScheduler::Shown(bool minimised) {
    shown_ = true;
    minimised_ = minimised;
    PassIfDue();
}

void CaptureScheduler::Hidden() {
    shown_ = false;
}

void CaptureScheduler::MinimisedChanged(bool minimised) {
    minimised_ = minimised;
    if (!minimised) WantPass();  // when no pass ran meanwhile, the view catches up
}

void CaptureScheduler::WantPass() {
    if (!followsChanges_) return;  // the pass timer's next tick shows it
    passWanted_ = true;
    if (!gateClosed_ && shown_) PassIfDue();
}

void CaptureScheduler::ScreenChanged() {
    if (!gateClosed_) PassIfDue();  // else the gate's reopening takes it
}

void CaptureScheduler::PassIfDue() {
    if (minimised_ || gateClosed_) return;
    if (followsChanges_) {
        // The gate reopens a period after the pass began, as the pass timer
        // would tick.
        passWanted_ = false;
        gateClosed_ = true;
        clock_.StartGate(kPeriodMs, false);
        runPass_();
        return;
    }
    runPass_();
    if (!polling_) {
        // Both timers start at one instant, so with equal periods they fall due
        // together and the program wakes once a period, not twice.
        polling_ = true;
        clock_.StartPassTimer(kPeriodMs);
        clock_.StartGate(kPeriodMs, true);
    }
    gateClosed_ = true;
}

void CaptureScheduler::GateDue() {
    gateClosed_ = false;
    if (followsChanges_ && (passWanted_ || !waitForChange_())) PassIfDue();
}

}  // namespace vistrel
