// The settings key: on Windows the registry, through QSettings; elsewhere an
// INI file of our own handling, read without blocking and replaced all or
// nothing, so that a full disk or a hostile file never costs the stored values.
#include <QSettings>
#include <QStandardPaths>
#include <QVariant>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "core/fallback_store.h"
#include "core/file_io.h"
#include "core/registry_store.h"
#include "platform/ini_text.h"
#include "platform/settings_section.h"

namespace vistrel {
namespace {

constexpr const char* kGeneral = "General";
// Far larger than any settings file; a file beyond it is no settings file.
constexpr std::size_t kMaxFileBytes = 64u << 20;

std::string NotSetMessage(const std::string& name) {
    return "Failed to set data for '" + name + "'";
}

// Nothing is shown for a save that writes nothing; one line on standard error
// tells a user who looks why their settings did not stick.
void ReportNotSaved(const std::string& path, const std::string& reason) {
    std::fprintf(stderr, "tavorix: the settings were not saved to %s: %s\n", path.c_str(),
                 reason.c_str());
}

// The settings file below the user's configuration folder ($XDG_CONFIG_HOME).
std::string SettingsFilePath() {
    return (QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
            QStringLiteral("/Orbanite/Tavorix.ini"))
        .toStdString();
}

class IniFileStore final : public RegistryStore {
  public:
    bool OpenKey(bool canCreate) override {
        path_ = SettingsFilePath();
        open_ = writing_ = false;
        firstWritten_.clear();
        std::string contents, error;
        if (ReadRegularFile(path_, kMaxFileBytes, contents, &error)) {
            ini_ = IniText(contents);
        } else {
            // A file that is missing is made by a save; one that cannot be read (a
            // FIFO, a device, a folder, no permission) loads nothing and is never
            // replaced, since what it holds could not be kept.
            std::error_code ec;
            const bool exists = std::filesystem::exists(std::filesystem::symlink_status(path_, ec));
            if (!canCreate) return false;
            if (exists) {
                ReportNotSaved(path_, error);
                return false;
            }
            std::filesystem::create_directories(std::filesystem::path(path_).parent_path(), ec);
            if (ec) {
                ReportNotSaved(path_, ec.message());
                return false;
            }
            ini_ = IniText();
        }
        open_ = true;
        writing_ = canCreate;
        return true;
    }

    std::string ReadString(const std::string& name) override {
        const std::optional<std::string> raw = ini_.Raw(kGeneral, name);
        if (!raw) return {};
        const IniValue value = DecodeIniValue(*raw);
        if (value.kind == IniValue::Other) throw StoreError("Invalid data type for '" + name + "'");
        // A string ends at its first NUL, as the registry's strings do.
        return value.text.substr(0, value.text.find('\0'));
    }

    void WriteString(const std::string& name, const std::string& value) override {
        if (firstWritten_.empty()) firstWritten_ = name;
        ini_.Set(kGeneral, name, value);
    }

    void CloseKey() override {
        const bool save = open_ && writing_ && !firstWritten_.empty();
        open_ = writing_ = false;
        if (!save) return;
        std::string error;
        if (WriteFileAtomically(path_, ini_.Text(), &error)) return;
        ReportNotSaved(path_, error);  // the old file stays as it was
        throw StoreError(NotSetMessage(firstWritten_));
    }

  private:
    std::string path_;
    IniText ini_;
    bool open_ = false;
    bool writing_ = false;
    std::string firstWritten_;
};

#ifdef Q_OS_WIN
// One registry key through QSettings.
class RegistryKeyStore final : public RegistryStore {
  public:
    explicit RegistryKeyStore(QString key) : key_(std::move(key)) {}

    bool OpenKey(bool canCreate) override {
        settings_ = std::make_unique<QSettings>(key_, QSettings::NativeFormat);
        const bool exists = !settings_->childKeys().isEmpty();
        const bool ok = settings_->status() == QSettings::NoError &&
                        (canCreate ? settings_->isWritable() : exists);
        if (!ok) settings_.reset();
        firstWritten_.clear();
        return ok;
    }

    std::string ReadString(const std::string& name) override {
        const QVariant value = settings_->value(QString::fromStdString(name));
        if (!value.isValid()) return {};
        if (value.typeId() != QMetaType::QString)
            throw StoreError("Invalid data type for '" + name + "'");
        const QString text = value.toString();
        return text.left(text.indexOf(QChar(0)) < 0 ? text.size() : text.indexOf(QChar(0)))
            .toStdString();
    }

    void WriteString(const std::string& name, const std::string& value) override {
        if (firstWritten_.empty()) firstWritten_ = name;
        settings_->setValue(QString::fromStdString(name), QString::fromStdString(value));
    }

    void CloseKey() override {
        if (!settings_) return;
        settings_->sync();
        const bool failed = settings_->status() != QSettings::NoError;
        settings_.reset();
        if (failed && !firstWritten_.empty()) {
            ReportNotSaved(key_.toStdString(), "the registry refused the values");
            throw StoreError(NotSetMessage(firstWritten_));
        }
    }

  private:
    QString key_;
    std::unique_ptr<QSettings> settings_;
    std::string firstWritten_;
};
#endif

}  // namespace

std::string ReadSettingsValue(const std::string& section, const std::string& key) {
    std::string contents, error;
    if (!ReadRegularFile(SettingsFilePath(), kMaxFileBytes, contents, &error)) return {};
    const std::optional<std::string> raw = IniText(contents).Raw(section, key);
    if (!raw) return {};
    const IniValue value = DecodeIniValue(*raw);
    return value.kind == IniValue::Text ? value.text : std::string();
}

bool WriteSettingsValue(const std::string& section, const std::string& key,
                        const std::string& value) {
    const std::string path = SettingsFilePath();
    for (char c : value)
        if (!std::isalnum(static_cast<unsigned char>(c)) && !std::strchr("-_.:", c)) {
            ReportNotSaved(path, "the value for " + key + " is no plain text");
            return false;
        }
    std::string contents, error;
    std::error_code ec;
    if (!ReadRegularFile(path, kMaxFileBytes, contents, &error)) {
        if (std::filesystem::exists(std::filesystem::symlink_status(path, ec))) {
            ReportNotSaved(path, error);  // what it holds could not be kept
            return false;
        }
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    }
    IniText ini(contents);
    ini.Set(section, key, value);
    if (WriteFileAtomically(path, ini.Text(), &error)) return true;
    ReportNotSaved(path, error);
    return false;
}

std::unique_ptr<RegistryStore> CreateSettingsStore() {
#ifdef Q_OS_WIN
    // The user's own key, which a user without administrator rights can write;
    // an older installation's values are read from the machine's key until then.
    return std::make_unique<FallbackStore>(std::make_unique<RegistryKeyStore>(QStringLiteral(
                                               "HKEY_CURRENT_USER\\SOFTWARE\\Orbanite\\Tavorix")),
                                           std::make_unique<RegistryKeyStore>(QStringLiteral(
                                               "HKEY_LOCAL_MACHINE\\SOFTWARE\\Orbanite\\Tavorix")));
#else
    return std::make_unique<IniFileStore>();
#endif
}

}  // namespace vistrel
