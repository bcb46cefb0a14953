/*
 * Makes the scheduler's two Qt timers, each named and owned by the parent object, and starts them
 * when the scheduler asks, each at the interval it gives.
 */
#include "mag/capture_timers.h"

namespace vistrel {

namespace {

QTimer* MakeTimer(QObject* parent, const char* name) {
    auto* timer = new QTimer(parent);
    timer->setObjectName(QLatin1String(name));
    return timer;
}

}  // namespace

CaptureTimers::CaptureTimers(QObject* parent)
    : captureGateTimer(MakeTimer(parent, "captureGateTimer")),
      captureTimer(MakeTimer(parent, "captureTimer")) {}

// A repeating gate keeps ticking; otherwise it fires once for each start.
void CaptureTimers::StartGate(int ms, bool repeat) {
    captureGateTimer->setSingleShot(!repeat);
    captureGateTimer->start(ms);
}

void CaptureTimers::StartPassTimer(int ms) {
    captureTimer->start(ms);
}

}  // namespace vistrel
