// The capture scheduler's two timers as Qt timers on the GUI thread's event
// loop: `captureGateTimer` reopens the gate, `captureTimer` ticks over a polled
// screen.
#pragma once

#include <QTimer>

#include "logic/capture_scheduler.h"

namespace vistrel {

class CaptureTimers : public CaptureClock {
  public:
    explicit CaptureTimers(QObject* parent);
    void StartGate(int ms, bool repeat) override;
    void StartPassTimer(int ms) override;

    QTimer* const captureGateTimer;
    QTimer* const captureTimer;
};

}  // namespace vistrel
