// The settings as one registry key of Windows, through QSettings.
#pragma once

#include <QSettings>
#include <QString>

#include <memory>

#include "settings/settings_store.h"

namespace vistrel {

class RegistryStore final : public SettingsStore {
  public:
    // `key` in QSettings' form: "HKEY_CURRENT_USER\\SOFTWARE\\...".
    explicit RegistryStore(QString key) : key_(std::move(key)) {}

    bool Open(Access access) override;
    std::string Read(const std::string& name) override;
    void Write(const std::string& name, const std::string& value) override;
    void Close() override;

  private:
    QString key_;
    std::unique_ptr<QSettings> settings_;
    std::string firstWritten_;
};

}  // namespace vistrel
