#include "settings/ini_file_store.h"

#include <QStandardPaths>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "core/file_io.h"
#include "settings/settings_place.h"

namespace vistrel {
namespace {

constexpr const char* kGeneral = "General";
// A settings file holds a few hundred bytes; a file beyond a thousand times
// that is no settings file, and is neither read nor replaced.
constexpr std::size_t kMaxFileBytes = 1u << 20;

// Whether anything is at `path`, a symbolic link followed: a link to nothing
// is a file still to be made.
bool Exists(const std::string& path) {
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(path, ec);
    return std::filesystem::exists(status) ||
           (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory);
}

// The file's text for one batch. Reading, a file that cannot be read gives
// nothing. Writing, a missing file is an empty text (its folder is made), while
// one that exists but cannot be read (a FIFO, a device, a folder, too large, no
// permission) gives nothing and is never replaced, since what it holds could
// not be kept.
std::optional<IniText> ReadIniFile(const std::string& path, SettingsStore::Access access,
                                   std::string* error = nullptr) {
    std::string contents, reason;
    if (ReadRegularFile(path, kMaxFileBytes, contents, &reason)) return IniText(contents);
    if (error && Exists(path)) *error = reason;
    if (access == SettingsStore::Access::Read) return std::nullopt;
    std::error_code ec;
    if (Exists(path)) {
        ReportNotSaved(path, reason);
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
            QLatin1Char('/') + QLatin1String(kSettingsFile))
        .toStdString();
}

bool IniFileStore::Open(Access access) {
    path_ = SettingsFilePath();
    open_ = writing_ = refused_ = false;
    firstWritten_.clear();
    std::string error;
    std::optional<IniText> ini = ReadIniFile(path_, access, &error);
    if (!error.empty() && access == Access::Read)
        std::fprintf(stderr, "tavorix: the settings were not read from %s: %s\n", path_.c_str(),
                     error.c_str());
    if (!ini && !(access == Access::Write && !error.empty())) return false;
    // A file that is there but cannot be read is never replaced: the batch is
    // refused when it is committed, so that the user hears of it.
    refused_ = !ini;
    ini_ = ini ? std::move(*ini) : IniText();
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
    if (refused_) throw StoreError("Failed to set data for '" + firstWritten_ + "'");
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
