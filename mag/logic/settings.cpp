/*
 * Reads, checks and writes the eight values of kSettingTable through a RegistryStore; the table's
 * order fixes both the read and write order and each value's bit in `loaded`. LoadStartupSettings
 * drives the start-up path: the constructor's defaults come first, LoadSettings lays the store's
 * values over them, then CheckPosition, ClampSizeToDesktop and the zoom-code check run. FitInside
 * runs only when no bound came from the store. SaveSettings writes every value back as decimal
 * text.
 */
#include "mag/logic/settings.h"

#include "mag/logic/design_scale.h"
#include "mag/logic/form_layout.h"

#include <algorithm>
#include <charconv>

namespace vistrel {

Settings::Settings() {
    for (std::size_t i = 0; i < kSettingTable.size(); ++i)
        values[i] = kSettingTable[i].defaultValue;
}

bool ParseInt32(const std::string& text, std::int32_t& value) {
    std::size_t digits = text.size();
    const char* begin = text.data();
    // A lone sign, like empty text, leaves zero digits and is refused before text[0] is read.
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) --digits;
    if (digits == 0) return false;
    for (std::size_t i = text.size() - digits; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    if (text[0] == '+') ++begin;  // from_chars takes "-" but not "+"
    std::int32_t parsed = 0;
    // Only a sign and digits reach here, so the only failure is a value such as "2147483648" that
    // lies beyond 32 bits.
    const auto [ptr, ec] = std::from_chars(begin, text.data() + text.size(), parsed, 10);
    if (ec != std::errc()) return false;  // out of range
    value = parsed;
    return true;
}

void LoadSettings(RegistryStore& store, Settings& settings, std::bitset<8>* loaded) {
    if (!store.OpenKey(false)) return;
    // Closes the key on every way out, including a StoreError thrown by ReadString; the destructor
    // swallows errors because it may run during that unwinding.
    struct Closer {
        RegistryStore& store;
        ~Closer() {
            try {
                store.CloseKey();
            } catch (...) {  // nothing was written: nothing to report
            }
        }
    } closer{store};

    for (std::size_t i = 0; i < kSettingTable.size(); ++i) {
        const SettingEntry& entry = kSettingTable[i];
        const std::string text = store.ReadString(entry.key);
        // Empty text keeps the current value and does not mark the value as loaded.
        if (text.empty()) continue;
        if (entry.kind == SettingKind::Flag) {
            // Only exactly "1" gives 1; "true" or "2" gives 0, and the flag still counts as
            // loaded.
            settings.values[i] = text == "1";
        } else {
            std::int32_t number = 0;
            if (!ParseInt32(text, number)) break;  // this value and the ones after it stay
            settings.values[i] = number;
        }
        if (loaded) loaded->set(i);
    }
}

void CheckPosition(Settings& settings, const std::vector<Rect>& monitors) {
    // In 64 bits: stored values reach the ends of the 32-bit range.
    const std::int64_t left = settings[kLeft], top = settings[kTop];
    // With no monitors the loop never returns, so the position always resets to 0, 0.
    for (const Rect& m : monitors)
        if (left <= std::int64_t(m.right) - 50 && top <= std::int64_t(m.bottom) - 50 &&
            top >= m.top)
            return;
    settings[kTop] = 0;
    settings[kLeft] = 0;
}

void ClampSizeToDesktop(Settings& settings, const std::vector<Rect>& monitors) {
    if (monitors.empty()) return;
    Rect desktop = monitors.front();
    // Starts from the first monitor so that the union is never the all-zero rectangle; a stored
    // width of 5000 on one 1920-wide monitor becomes 1920.
    for (const Rect& m : monitors)
        desktop = {std::min(desktop.left, m.left), std::min(desktop.top, m.top),
                   std::max(desktop.right, m.right), std::max(desktop.bottom, m.bottom)};
    settings[kWidth] = std::min(settings[kWidth], desktop.Width());
    settings[kHeight] = std::min(settings[kHeight], desktop.Height());
}

Settings LoadStartupSettings(RegistryStore& store, const std::vector<Rect>& displays,
                             std::string& error, const Rect& firstStartArea) {
    Settings s;
    error.clear();
    std::bitset<8> loaded;
    try {
        LoadSettings(store, s, &loaded);
    } catch (const StoreError& e) {
        error = e.what();
    }
    CheckPosition(s, displays);
    ClampSizeToDesktop(s, displays);
    // A stored code with no zoom button, such as 5, falls back to the default 6.
    if (!IsMagCode(s[kMagnification])) s[kMagnification] = DefaultSetting(kMagnification);
    // A load stopped by an error before Left leaves all four bits clear, so the fit runs then too.
    if (!loaded[kLeft] && !loaded[kTop] && !loaded[kWidth] && !loaded[kHeight]) {
        // A first start on a small screen: the designed window must not open off it.
        const Rect wanted{s[kLeft], s[kTop], s[kLeft] + s[kWidth], s[kTop] + s[kHeight]};
        const Rect fitted = FitInside(wanted, firstStartArea, kMinimumOuterSize);
        s[kLeft] = fitted.left;
        s[kTop] = fitted.top;
        s[kWidth] = fitted.Width();
        s[kHeight] = fitted.Height();
    }
    return s;
}

void SaveSettings(RegistryStore& store, const Settings& settings) {
    if (!store.OpenKey(true)) return;
    for (std::size_t i = 0; i < kSettingTable.size(); ++i)
        store.WriteString(kSettingTable[i].key, std::to_string(settings.values[i]));
    store.CloseKey();
}

}  // namespace vistrel
