// The settings as an INI file of our own handling, read without blocking and
// replaced all or nothing, so that a full disk or a hostile file never costs the
// stored values. Lines and sections it does not write are kept.
#pragma once

#include <optional>
#include <string>

#include "settings/ini_text.h"
#include "settings/settings_store.h"

namespace vistrel {

// The user's settings file: Orbanite/Tavorix.ini below $XDG_CONFIG_HOME (or
// ~/.config), looked up anew at each call.
std::string SettingsFilePath();

// The eight values of the window, in the file's [General] section.
class IniFileStore final : public SettingsStore {
  public:
    bool Open(Access access) override;
    std::string Read(const std::string& name) override;
    void Write(const std::string& name, const std::string& value) override;
    void Close() override;

  private:
    std::string path_;
    IniText ini_;
    bool open_ = false;
    bool writing_ = false;
    bool refused_ = false;  // the file is there but could not be read: never replaced
    std::string firstWritten_;
};

// One plain-text value of another section of the settings file: empty when the
// file, the section or the key is not there or cannot be read.
std::string ReadIniFileValue(const std::string& section, const std::string& key);
// False (and one line on standard error) when it could not be stored.
bool WriteIniFileValue(const std::string& section, const std::string& key,
                       const std::string& value);

}  // namespace vistrel
