// libFuzzer target: the settings file over arbitrary contents. Loading always
// finishes; what a save writes loads back as the same values; and the save keeps
// every line of the file that is not one of the values it writes.
#include <QDir>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "settings/settings_store.h"
#include "settings/stored_values.h"
#include "tests/support/settings_path.h"

using namespace vistrel;

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

StoredValues Load(SettingsStore& store) {
    StoredValues s;
    try {
        ReadStoredValues(store, s);
    } catch (const StoreError&) {
        // a value that is not a string: reported; what came before stays
    }
    return s;
}

std::string Trimmed(const std::string& s) {
    const std::size_t first = s.find_first_not_of(" \t\f\v");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\f\v") - first + 1);
}

// A line holding one of the values the save writes (in any section: the check
// stays simple and loses nothing), which the save may rewrite.
bool WrittenByTheSave(const std::string& line) {
    const std::size_t eq = line.find('=');
    const std::string key = Trimmed(line.substr(0, eq));
    for (const StoredValueEntry& e : kStoredValueTable)
        if (eq != std::string::npos && key == e.name) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QTemporaryDir dir;
    static const bool ready = [] {
        qputenv("XDG_CONFIG_HOME", dir.path().toLocal8Bit());
        return QDir().mkpath(dir.path() + "/" + kSettingsFolder);
    }();
    if (!ready) std::abort();
    const std::string path = testing::SettingsFileIn(dir.path().toStdString());
    const std::string original(reinterpret_cast<const char*>(data), size);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << original;

    auto store = CreateSettingsStore();
    const StoredValues loaded = Load(*store);
    for (std::size_t i = 0; i < kStoredValueTable.size(); ++i)
        if (kStoredValueTable[i].kind == ValueKind::Flag && loaded.values[i] != 0 &&
            loaded.values[i] != 1)
            std::abort();

    StoredValues changed = loaded;
    changed[kMagnification] = loaded[kMagnification] == 30 ? 2 : 30;
    WriteStoredValues(*store, changed);
    if (Load(*store).values != changed.values) std::abort();

    // Every other line is still there, in its order.
    const std::string saved = ReadAll(path);
    std::size_t at = 0, from = 0;
    while (from < original.size()) {
        std::size_t end = original.find_first_of("\r\n", from);
        if (end == std::string::npos) end = original.size();
        const std::string line = original.substr(from, end - from);
        from = end + 1;
        if (line.empty() || WrittenByTheSave(line)) continue;
        at = saved.find(line, at);
        if (at == std::string::npos) std::abort();
        at += line.size();
    }
    return 0;
}
