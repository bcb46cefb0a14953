// Screen services on Wayland desktops: the screen-cast portal chooses the
// monitors, PipeWire carries their pictures and the pointer's position.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/screen/screen_backend.h"
#include "platform/screen/screen_services.h"

namespace vistrel {

class PortalScreen : public ScreenServices {
  public:
    enum class State { Starting, Running, NoPortal, Declined, Failed, Stopped };
    virtual State CurrentState() const = 0;
    // The token that lets the desktop skip its chooser at the next start; empty
    // until the desktop gave one.
    virtual std::string RestoreToken() const = 0;
    // The program's window gained (true) or lost the focus. After a failure, the
    // desktop is asked again when the window is activated anew; never in answer
    // to the activation that follows the desktop's own dialog.
    virtual void WindowActivation(bool active) = 0;
    // Buffers taken so far over all monitors: with a picture, and with only the
    // pointer's position.
    struct Counts {
        std::uint64_t frames = 0;
        std::uint64_t cursorOnly = 0;
    };
    virtual Counts BufferCounts() const = 0;
    // Asks the desktop again now, after a failure; nothing while starting or running.
    virtual void AskAgain() = 0;
};

struct PortalOptions {
    std::string restoreToken;  // from the last run, may be empty or stale
    // Called on the GUI thread with each new token the desktop gives.
    std::function<void(const std::string&)> tokenChanged;
    // Follow the application's activation (QGuiApplication) on its own.
    bool followActivation = true;
};

// Starts the conversation with the portal at once; the answer comes through
// the event loop of the calling thread, which must have one.
std::unique_ptr<PortalScreen> CreatePortalScreenServices(PortalOptions options);

// The table's row: the portal in a Wayland session.
extern const ScreenBackend kPortalBackend;

}  // namespace vistrel
