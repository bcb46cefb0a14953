#include "settings/ini_file_store.h"

#include <QStandardPaths>

#include <filesystem>
#include <system_error>

#include "core/file_io.h"

namespace vistrel {
namespace {

constexpr const char* kGeneral = "General";
// Far larger than any settings file; a file beyond it is no settings file.
constexpr std::size_t kMaxFileBytes = 64u << 20;

// The file's text for one batch. Reading, a file that cannot be read gives
// nothing. Writing, a missing file is an empty text (its folder is made), while
// one that exists but cannot be read (a FIFO, a device, a folder, no permission)
// gives nothing and is never replaced, since what it holds could not be kept.
std::optional<IniText> ReadIniFile(const std::string& path, SettingsStore::Access access) {
    std::string contents, error;
    if (ReadRegularFile(path, kMaxFileBytes, contents, &error)) return IniText(contents);
    if (access == SettingsStore::Access::Read) return std::nullopt;
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::symlink_status(path, ec))) {
        ReportNotSaved(path, error);
        return std::nullopt;
    }
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    if (ec) {
        ReportNotSaved(path, ec.message());
        return std::nullopt;
    }
    return IniText();
}

}  // namespace

std::string SettingsFilePath() {
    return (QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
            QStringLiteral("/Orbanite/Tavorix.ini"))
        .toStdString();
}

bool IniFileStore::Open(Access access) {
    path_ = SettingsFilePath();
    open_ = writing_ = false;
    firstWritten_.clear();
    std::optional<IniText> ini = ReadIniFile(path_, access);
    if (!ini) return false;
    ini_ = std::move(*ini);
    open_ = true;
    writing_ = access == Access::Write;
    return true;
}

std::string IniFileStore::Read(const std::string& name) {
    const std::optional<std::string> raw = ini_.Raw(kGeneral, name);
    if (!raw) return {};
    const IniValue value = DecodeIniValue(*raw);
    if (value.kind == IniValue::Other) throw StoreError("Invalid data type for '" + name + "'");
    // A string ends at its first NUL, as the registry's strings do.
    return value.text.substr(0, value.text.find('\0'));
}

void IniFileStore::Write(const std::string& name, const std::string& value) {
    if (firstWritten_.empty()) firstWritten_ = name;
    ini_.Set(kGeneral, name, value);
}

void IniFileStore::Close() {
    const bool save = open_ && writing_ && !firstWritten_.empty();
    open_ = writing_ = false;
    if (!save) return;
    std::string error;
    if (WriteFileAtomically(path_, ini_.Text(), &error)) return;
    ReportNotSaved(path_, error);  // the old file stays as it was
    throw StoreError("Failed to set data for '" + firstWritten_ + "'");
}

std::string ReadIniFileValue(const std::string& section, const std::string& key) {
    const std::optional<IniText> ini = ReadIniFile(SettingsFilePath(), SettingsStore::Access::Read);
    const std::optional<std::string> raw = ini ? ini->Raw(section, key) : std::nullopt;
    if (!raw) return {};
    const IniValue value = DecodeIniValue(*raw);
    return value.kind == IniValue::Text ? value.text : std::string();
}

bool WriteIniFileValue(const std::string& section, const std::string& key,
                       const std::string& value) {
    const std::string path = SettingsFilePath();
    std::optional<IniText> ini = ReadIniFile(path, SettingsStore::Access::Write);
    if (!ini) return false;
    ini->Set(section, key, value);
    std::string error;
    if (WriteFileAtomically(path, ini->Text(), &error)) return true;
    ReportNotSaved(path, error);
    return false;
}

}  // namespace vistrel
