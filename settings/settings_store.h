// Where the magnifier keeps its values between runs: named text values, read or
// written as one batch. An INI file on Unix, the registry on Windows.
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

class SettingsStore {
  public:
    enum class Access { Read, Write };

    virtual ~SettingsStore() = default;
    // Starts a batch. For writing the store is made (with its parents) when it is
    // missing. False on any failure, never an exception.
    virtual bool Open(Access access) = 0;
    // The value's text; empty when it is missing or empty. Throws StoreError
    // "Invalid data type for 'NAME'" for a value that is not a plain string.
    virtual std::string Read(const std::string& name) = 0;
    // Throws StoreError "Failed to set data for 'NAME'" when it cannot be set.
    virtual void Write(const std::string& name, const std::string& value) = 0;
    // Ends the batch, committing what was written. Throws StoreError naming the
    // first value written when that fails; the previous contents then stay.
    virtual void Close() = 0;
};

// This system's store: on Windows the user's registry key
// HKEY_CURRENT_USER\SOFTWARE\Orbanite\Tavorix, read from the same key under
// HKEY_LOCAL_MACHINE until the first save; elsewhere the INI file
// Orbanite/Tavorix.ini in the user's configuration folder.
std::unique_ptr<SettingsStore> CreateSettingsStore();

// Nothing is shown for a save that writes nothing; one line on standard error
// tells a user who looks why their settings did not stick.
void ReportNotSaved(const std::string& where, const std::string& reason);

}  // namespace vistrel
