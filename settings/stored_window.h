// What the magnifier window keeps between runs, as the window uses it: its
// outer bounds, its zoom and its three boxes. Loaded once at start, saved once
// at exit.
#pragma once

#include <string>
#include <vector>

#include "core/geometry.h"
#include "settings/settings_store.h"

namespace vistrel {

struct StoredWindow {
    // The outer bounds (frame included), in device-independent pixels: the units
    // Qt places windows in.
    int left = 0, top = 0, width = 0, height = 0;
    int zoomCode = 0;  // twice the zoom factor, one of the zoom table's codes
    bool stayOnTop = false;
    bool interpolate = false;
    bool showCursor = false;
    bool operator==(const StoredWindow&) const = default;
};

// What the window starts with, decided once: the stored values over the
// defaults, the coordinates cut to the window system's range, the position
// check and the size clamp against `monitors` (the
// primary first), and an unknown zoom code replaced by the default. A value the
// store cannot read stops the load there (the values before it stay) and its
// message is returned in `error`; otherwise `error` is left empty. When no bound
// was stored, the designed bounds are fitted inside `firstStartArea` (the
// primary monitor's free area; empty: left as they are). One unit throughout.
StoredWindow StartupWindow(SettingsStore& store, const std::vector<Rect>& monitors,
                           const Rect& firstStartArea, std::string& error);

// The same for this desktop: `deviceMonitors` as the screen reports them, in
// device pixels, turned into the stored unit with Qt's screens.
StoredWindow LoadStoredWindow(SettingsStore& store, const std::vector<Rect>& deviceMonitors,
                              std::string& error);

// Writes the window's values; throws StoreError when the store refuses them.
void SaveStoredWindow(SettingsStore& store, const StoredWindow& window);

}  // namespace vistrel
