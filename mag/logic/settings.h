// The magnifier's stored settings: which values, how they are read and written,
// and the check that brings a stored position back onto the screen.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

#include "core/geometry.h"
#include "core/registry_store.h"

namespace vistrel {

enum class SettingKind { Flag, Integer };

enum SettingId { kOnTop, kInterpolate, kCursor, kLeft, kTop, kWidth, kHeight, kMagnification };

struct SettingEntry {
    const char* key;
    SettingKind kind;
    int defaultValue;
};

// Every stored value, in the order in which they are read and written.
inline constexpr std::array<SettingEntry, 8> kSettingTable = {{
    {"OnTop", SettingKind::Flag, 0},
    {"Interpolate", SettingKind::Flag, 0},
    {"Cursor", SettingKind::Flag, 0},
    {"Left", SettingKind::Integer, 338},
    {"Top", SettingKind::Integer, 138},
    {"Width", SettingKind::Integer, 544},
    {"Height", SettingKind::Integer, 429},
    {"Magnification", SettingKind::Integer, 6},
}};

// The value a setting has when nothing is stored: the window's designed bounds
// (outer, frame included), x3, every box unticked.
constexpr int DefaultSetting(SettingId id) {
    return kSettingTable[id].defaultValue;
}

// The window's outer size never goes below this, in either direction.
inline constexpr int kMinimumOuterSize = 150;

// The eight values; flags are 0 or 1.
struct Settings {
    std::array<int, 8> values;
    Settings();
    int& operator[](SettingId id) { return values[id]; }
    int operator[](SettingId id) const { return values[id]; }
};

// A signed 32-bit decimal: an optional sign and digits only. False otherwise.
bool ParseInt32(const std::string& text, std::int32_t& value);

// Loads what the store holds into `settings`. A missing key changes nothing. A flag
// is true only for exactly "1"; empty text leaves a value as it was. The integers
// stop at the first text that is no 32-bit number, keeping those before it. A
// value that is not a string throws StoreError, keeping what was loaded before it.
// With `loaded`, the values taken from the store are marked in it as they come.
void LoadSettings(RegistryStore& store, Settings& settings, std::bitset<8>* loaded = nullptr);

// Brings the window back to 0, 0 unless its stored position is on a monitor:
// for at least one monitor, Left at most its right edge - 50, Top at most its
// bottom edge - 50 and Top not above its top edge (Left is never tested against
// a left edge). With one monitor at 0, 0 that is: Left beyond width - 50, Top
// beyond height - 50, or Top above 0 resets the position.
void CheckPosition(Settings& settings, const std::vector<Rect>& monitors);

// Keeps the stored size within the desktop (the smallest rectangle holding every
// monitor), so that a huge stored size cannot exhaust the memory.
void ClampSizeToDesktop(Settings& settings, const std::vector<Rect>& monitors);

// What the window starts with, decided once: the stored values over the defaults,
// the position check and the size clamp against the monitors (`displays`, the
// primary first), and an unknown zoom code replaced by the default. A value the
// store cannot read stops the load there (the values before it stay) and its
// message is returned in `error`; otherwise `error` is left empty. When no bound
// (Left, Top, Width, Height) was stored, the designed bounds are fitted inside
// `firstStartArea` (the primary monitor's free area; empty: left as they are).
// Positions and sizes are all in one unit, that of `displays`.
Settings LoadStartupSettings(RegistryStore& store, const std::vector<Rect>& displays,
                             std::string& error, const Rect& firstStartArea = {});

// Writes all eight values in order; a key that cannot be opened writes nothing.
void SaveSettings(RegistryStore& store, const Settings& settings);

}  // namespace vistrel
