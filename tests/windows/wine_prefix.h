// A wine prefix of the tests' own: made once with wineboot, with a wine server
// kept running until the end, and the registry reached through wine's reg.exe.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace vistrel::e2e {

inline constexpr const char* kWineLoader = "/usr/lib/wine/wine64";
inline constexpr const char* kWineServer = "/usr/lib/wine/wineserver";

// A registry value as reg.exe lists it: its type ("REG_SZ", "REG_DWORD", ...)
// and its data as text.
struct RegistryValue {
    std::string type;
    std::string data;
    bool operator==(const RegistryValue&) const = default;
};

class WinePrefix {
  public:
    // Makes the prefix in a fresh temporary folder; throws if wineboot fails.
    WinePrefix();
    // Ends every program in the prefix and its wine server, and removes it.
    ~WinePrefix();
    WinePrefix(const WinePrefix&) = delete;
    WinePrefix& operator=(const WinePrefix&) = delete;

    // What a wine program needs in its environment to run in this prefix.
    std::vector<std::string> Environment() const;

    // The values under `key` ("HKCU\\Software\\..."), by name; empty if the key
    // does not exist.
    std::map<std::string, RegistryValue> Values(const std::string& key);
    void AddValue(const std::string& key, const std::string& name, const RegistryValue& value);
    void DeleteKey(const std::string& key);

    // The screen's pixels per inch as Windows reports them (LogPixels); takes
    // effect for programs started after it, as the wine server is restarted.
    void SetLogPixels(int ppi);
    // Ends every program of the prefix and its server, then starts the server again.
    void RestartServer();

  private:
    // Runs `command` (a shell command line) with the prefix's environment;
    // returns its standard output, without carriage returns.
    std::string Shell(const std::string& command, int* status = nullptr) const;
    // Runs wine's reg.exe with `arguments`; returns what it printed (standard
    // output and error) and its exit status in `status`; throws when reg
    // failed and printed nothing, however often it was started.
    std::string Reg(const std::string& arguments, int* status) const;
    void StartServer();
    void StopServer();

    std::filesystem::path root_;
};

}  // namespace vistrel::e2e
