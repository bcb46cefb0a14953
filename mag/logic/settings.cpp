#include "mag/logic/settings.h"

#include "mag/logic/form_layout.h"

#include <charconv>

namespace vistrel {

Settings::Settings() {
    for (std::size_t i = 0; i < kSettingTable.size(); ++i)
        values[i] = kSettingTable[i].defaultValue;
}

bool ParseInt32(const std::string& text, std::int32_t& value) {
    std::size_t digits = text.size();
    const char* begin = text.data();
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) --digits;
    if (digits == 0) return false;
    for (std::size_t i = text.size() - digits; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    if (text[0] == '+') ++begin;  // from_chars takes "-" but not "+"
    std::int32_t parsed = 0;
    const auto [ptr, ec] = std::from_chars(begin, text.data() + text.size(), parsed, 10);
    if (ec != std::errc()) return false;  // out of range
    value = parsed;
    return true;
}

void LoadSettings(RegistryStore& store, Settings& settings) {
    if (!store.OpenKey(false)) return;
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
        if (text.empty()) continue;
        if (entry.kind == SettingKind::Flag) {
            settings.values[i] = text == "1";
        } else {
            std::int32_t number = 0;
            if (!ParseInt32(text, number)) break;  // this value and the ones after it stay
            settings.values[i] = number;
        }
    }
}

void CheckPosition(Settings& settings, int screenWidth, int screenHeight) {
    if (settings[kLeft] > screenWidth - 50 || settings[kTop] > screenHeight - 50 ||
        settings[kTop] < 0) {
        settings[kTop] = 0;
        settings[kLeft] = 0;
    }
}

Settings LoadStartupSettings(RegistryStore& store, const std::vector<Rect>& displays,
                             std::string& error) {
    Settings s;
    error.clear();
    try {
        LoadSettings(store, s);
    } catch (const StoreError& e) {
        error = e.what();
    }
    const Rect primary = displays.empty() ? Rect{0, 0, 1024, 768} : displays.front();
    CheckPosition(s, primary.Width(), primary.Height());
    if (!IsMagCode(s[kMagnification])) s[kMagnification] = DefaultSetting(kMagnification);
    return s;
}

void SaveSettings(RegistryStore& store, const Settings& settings) {
    if (!store.OpenKey(true)) return;
    for (std::size_t i = 0; i < kSettingTable.size(); ++i)
        store.WriteString(kSettingTable[i].key, std::to_string(settings.values[i]));
    store.CloseKey();
}

}  // namespace vistrel
