/*
 * Sets the eight values to their table defaults and moves them between a store and that array as
 * text, in table order. Reading opens the store for reading and closes it however it ends. Writing
 * opens it for writing, sets every value as decimal text and then closes it. ParseInt32 is the
 * strict number check applied on read.
 */
#include "settings/stored_values.h"

#include <charconv>

namespace vistrel {

StoredValues::StoredValues() {
    for (std::size_t i = 0; i < kStoredValueTable.size(); ++i)
        values[i] = kStoredValueTable[i].defaultValue;
}

bool ParseInt32(const std::string& text, std::int32_t& value) {
    std::size_t digits = text.size();
    const char* begin = text.data();
    // For "+42", digits becomes 2, the check runs over "42", begin skips the "+" and from_chars
    // gives 42; a lone sign leaves digits at 0.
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

void ReadStoredValues(SettingsStore& store, StoredValues& values, std::bitset<8>* loaded) {
    if (!store.Open(SettingsStore::Access::Read)) return;
    // Closes the store however the loop ends, also when Read throws; an error from Close itself is
    // dropped so that it cannot replace Read's.
    struct Closer {
        SettingsStore& store;
        ~Closer() {
            try {
                store.Close();
            } catch (...) {  // nothing was written: nothing to report
            }
        }
    } closer{store};

    for (std::size_t i = 0; i < kStoredValueTable.size(); ++i) {
        const StoredValueEntry& entry = kStoredValueTable[i];
        const std::string text = store.Read(entry.name);
        if (text.empty()) continue;
        if (entry.kind == ValueKind::Flag) {
            // Any other non-empty text, such as "2" or "true", sets the flag to 0.
            values.values[i] = text == "1";
        } else {
            std::int32_t number = 0;
            if (!ParseInt32(text, number)) break;  // this value and the ones after it stay
            values.values[i] = number;
        }
        if (loaded) loaded->set(i);
    }
}

void WriteStoredValues(SettingsStore& store, const StoredValues& values) {
    if (!store.Open(SettingsStore::Access::Write)) return;
    for (std::size_t i = 0; i < kStoredValueTable.size(); ++i)
        store.Write(kStoredValueTable[i].name, std::to_string(values.values[i]));
    store.Close();
}

}  // namespace vistrel
