// The pointer from the compositor's cursor sessions (ext-image-copy-capture-v1),
// for desktops whose screen-cast portal sends no cursor metadata (wlroots ones:
// sway, labwc, river, ...). A Wayland connection of its own, so it works while
// the program's window runs on XWayland too: one cursor session per output,
// for the seat's pointer. No frame is ever captured; the compositor tells of
// every move, and the connection is read only when it has something to say.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/geometry.h"

namespace vistrel {

class CursorSessions {
  public:
    // Connects to the compositor WAYLAND_DISPLAY names and starts the sessions;
    // null, with the reason, where there is none or it lacks the protocols, or
    // its seat has no pointer. `moved` is called on the calling thread's event
    // loop after each batch of events that moved the pointer, and once when the
    // sessions fail for good.
    static std::unique_ptr<CursorSessions> Open(std::function<void()> moved, std::string* whyNot);
    virtual ~CursorSessions() = default;

    // The sessions still run (no connection error, an output still followed).
    virtual bool Working() const = 0;
    // Where the pointer is, in the screen cast's coordinates given the areas of
    // its streams; nothing until the compositor told a position.
    virtual std::optional<Point> Pointer(const std::vector<Rect>& streams) const = 0;
    // Grows with every move told.
    virtual std::uint64_t Serial() const = 0;
};

}  // namespace vistrel
