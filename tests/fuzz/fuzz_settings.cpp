// libFuzzer target: the settings loader over arbitrary file contents. Loading
// always finishes, and every value is either its default or what the file says.
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

#include "core/registry_store.h"
#include "mag/logic/settings.h"

using namespace vistrel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QTemporaryDir dir;
    static const bool ready = [] {
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
        return QDir().mkpath(dir.path() + "/Orbanite");
    }();
    if (!ready) std::abort();
    const QString path = dir.path() + "/Orbanite/Tavorix.ini";
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    auto store = CreateSettingsStore();
    Settings loaded;
    try {
        LoadSettings(*store, loaded);
    } catch (const StoreError&) {
        // a value that is not a string: reported; what came before stays
    }
    const Settings defaults;
    QSettings file(path, QSettings::IniFormat);
    for (std::size_t i = 0; i < kSettingTable.size(); ++i) {
        const int v = loaded.values[i];
        if (v == defaults.values[i]) continue;
        QString text = file.value(QLatin1String(kSettingTable[i].key)).toString();
        text.truncate(text.indexOf(QChar(0)) < 0 ? text.size() : text.indexOf(QChar(0)));
        if (kSettingTable[i].kind == SettingKind::Flag) {
            if (v != (text == QLatin1String("1")) || text.isEmpty()) std::abort();
        } else {
            std::int32_t number = 0;
            if (!ParseInt32(text.toStdString(), number) || number != v) std::abort();
        }
    }
    return 0;
}
