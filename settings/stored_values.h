// The eight values the window keeps between runs: their names in the store,
// their kinds and defaults, and how they are read and written as text.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <string>

#include "logic/design_scale.h"
#include "logic/window_layout.h"
#include "settings/settings_store.h"

namespace vistrel {

enum class ValueKind { Flag, Integer };

enum StoredValueId { kOnTop, kInterpolate, kCursor, kLeft, kTop, kWidth, kHeight, kMagnification };

struct StoredValueEntry {
    const char* name;  // the value's name in the store
    ValueKind kind;
    int defaultValue;
};

// Every stored value, in the order in which they are read and written. The
// defaults are the window's designed outer bounds, x3, every box unticked.
inline constexpr std::array<StoredValueEntry, 8> kStoredValueTable = {{
    {"OnTop", ValueKind::Flag, 0},
    {"Interpolate", ValueKind::Flag, 0},
    {"Cursor", ValueKind::Flag, 0},
    {"Left", ValueKind::Integer, 338},
    {"Top", ValueKind::Integer, 138},
    {"Width", ValueKind::Integer, kDesignedOuterWidth},
    {"Height", ValueKind::Integer, kDesignedOuterHeight},
    {"Magnification", ValueKind::Integer, kDefaultZoomCode},
}};

// The value a setting has when nothing is stored.
constexpr int DefaultValue(StoredValueId id) {
    return kStoredValueTable[id].defaultValue;
}

// The eight values; flags are 0 or 1. Starts at the defaults.
struct StoredValues {
    std::array<int, 8> values;
    StoredValues();
    int& operator[](StoredValueId id) { return values[id]; }
    int operator[](StoredValueId id) const { return values[id]; }
};

// A signed 32-bit decimal: an optional sign and digits only. False otherwise.
bool ParseInt32(const std::string& text, std::int32_t& value);

// Reads what the store holds into `values`. A missing value changes nothing. A
// flag is true only for exactly "1"; empty text leaves a value as it was. The
// integers stop at the first text that is no 32-bit number, keeping those before
// it. A value that is not a string throws StoreError, keeping what was read
// before it. With `loaded`, the values taken from the store are marked in it.
void ReadStoredValues(SettingsStore& store, StoredValues& values, std::bitset<8>* loaded = nullptr);

// Writes all eight values in order; a store that cannot be opened gets nothing.
void WriteStoredValues(SettingsStore& store, const StoredValues& values);

}  // namespace vistrel
