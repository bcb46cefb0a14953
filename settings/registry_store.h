// The settings as one registry key of Windows, read and written with the
// registry functions themselves: a value is read by the registry's own rules
// for strings (its type and its length as the registry keeps them), and
// written as a REG_SZ.
#pragma once

#include <string>

#include "settings/settings_store.h"

struct HKEY__;  // <windows.h>'s HKEY, kept out of this header

namespace vistrel {

class RegistryStore final : public SettingsStore {
  public:
    enum class Root { CurrentUser, LocalMachine };

    // `path` below the root: "SOFTWARE\\Orbanite\\Tavorix".
    RegistryStore(Root root, std::wstring path) : root_(root), path_(std::move(path)) {}
    ~RegistryStore() override { Close(); }
    RegistryStore(const RegistryStore&) = delete;
    RegistryStore& operator=(const RegistryStore&) = delete;

    // For reading, a key that exists and holds at least one value; for writing,
    // the key, made with its parents where it is missing.
    bool Open(Access access) override;
    // Empty when the value is missing or its data has no bytes, whatever its
    // type; a REG_SZ or REG_EXPAND_SZ gives its text up to the first NUL, not
    // expanded; any other type throws "Invalid data type for 'NAME'".
    std::string Read(const std::string& name) override;
    // A REG_SZ of the text and its terminating NUL; throws "Failed to set data
    // for 'NAME'" when the registry refuses it.
    void Write(const std::string& name, const std::string& value) override;
    void Close() override;

  private:
    std::string Where() const;

    Root root_;
    std::wstring path_;
    HKEY__* key_ = nullptr;
};

}  // namespace vistrel
