// What the screen contract test does to the screen a backend reads: a stage
// per backend, shown where that backend runs (an X server, the Wayland test
// stack, a Windows desktop). Each stage file registers its stages; the test
// binary that links it runs the contract against each.
#pragma once

#include <memory>
#include <vector>

#include "core/geometry.h"
#include "platform/screen/screen_services.h"

namespace vistrel::testing {

class ScreenStage {
  public:
    virtual ~ScreenStage() = default;
    // The backend's name, as ScreenServices::Name says it.
    virtual const char* Name() const = 0;
    // Before each test: the test pattern (tests/support/pattern.h) over the
    // whole screen, at its desktop positions.
    virtual void SetUp() = 0;
    virtual std::unique_ptr<ScreenServices> Make() = 0;
    // The displays the screen has, the primary first.
    virtual std::vector<Rect> Displays() = 0;
    // Moves the pointer as a mouse does.
    virtual void MovePointer(Point to) = 0;
    // Draws over `area` of the screen, or otherwise makes the screen send a new
    // picture of it, so that a backend that reports its changes reports one.
    virtual void DrawOver(const Rect& area) = 0;
    // Whether the backend learns of changes by itself (SetChangeReceiver says true).
    virtual bool ReportsChanges() const = 0;
    // Runs what the backend needs of the event loop (its reports come through it).
    virtual void RunEvents() = 0;
};

// Every stage this binary has, registered by the stage files.
std::vector<ScreenStage*>& ScreenStages();

struct RegisterScreenStage {
    explicit RegisterScreenStage(ScreenStage* stage) { ScreenStages().push_back(stage); }
};

}  // namespace vistrel::testing
