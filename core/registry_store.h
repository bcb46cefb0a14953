// The key that holds the magnifier's settings: named string values.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

namespace vistrel {

// A failure reading or writing the store; what() is the message shown to the user.
class StoreError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class RegistryStore {
  public:
    virtual ~RegistryStore() = default;
    // Opens the key; with canCreate it is made (with its parents) if missing.
    // False on any failure, never an exception.
    virtual bool OpenKey(bool canCreate) = 0;
    // The value's text; empty when it is missing or empty. Throws StoreError
    // "Invalid data type for 'NAME'" for a value that is not a plain string.
    virtual std::string ReadString(const std::string& name) = 0;
    // Throws StoreError "Failed to set data for 'NAME'" when it cannot be set.
    virtual void WriteString(const std::string& name, const std::string& value) = 0;
    // Closes the key, writing what was set. Throws StoreError naming the first
    // value written when the writing fails; the previous contents then stay.
    virtual void CloseKey() = 0;
};

// The settings key of this system: on Windows HKEY_LOCAL_MACHINE\SOFTWARE\Orbanite\Tavorix,
// elsewhere the INI file Orbanite/Tavorix.ini in the user's configuration folder.
std::unique_ptr<RegistryStore> CreateSettingsStore();

}  // namespace vistrel
