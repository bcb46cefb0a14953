#include "tests/windows/wine_prefix.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace vistrel::e2e {
namespace {

// A single-quoted shell word.
std::string Quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

}  // namespace

WinePrefix::WinePrefix() {
    std::string folder = (std::filesystem::temp_directory_path() / "vistrel-wine-XXXXXX").string();
    if (!mkdtemp(folder.data())) throw std::runtime_error("cannot make a temporary folder");
    root_ = folder;
    int status = 0;
    Shell(std::string(kWineLoader) + " wineboot --init >/dev/null 2>&1", &status);
    if (status != 0) throw std::runtime_error("wineboot failed in " + folder);
    // wineboot leaves the server to finish setting up; a server of the tests'
    // own from here on keeps every later wine start from waiting for a new one.
    StopServer();
    StartServer();
}

WinePrefix::~WinePrefix() {
    StopServer();
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

std::vector<std::string> WinePrefix::Environment() const {
    // No messages of wine's own, no offer to install Mono or Gecko.
    return {"WINEPREFIX=" + (root_ / "prefix").string(), "WINEDEBUG=-all",
            "WINEDLLOVERRIDES=mscoree,mshtml="};
}

std::string WinePrefix::Shell(const std::string& command, int* status) const {
    // The output goes to a file, not a pipe: wine hands it to the helpers it
    // starts (services.exe, explorer.exe), which outlive the command, and a
    // pipe would not end before they do.
    const std::filesystem::path output = root_ / "command-output";
    std::string line;
    for (const std::string& e : Environment()) line += e + " ";
    line += "bash -c " + Quoted(command) + " >" + Quoted(output.string()) + " </dev/null";
    const int raw = std::system(line.c_str());
    if (status) *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream in(output);
    std::string out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    out.erase(std::remove(out.begin(), out.end(), '\r'), out.end());
    return out;
}

void WinePrefix::StartServer() {
    // -p: persistent, so it outlives the gaps between the programs.
    Shell(std::string(kWineServer) + " -p");
}

void WinePrefix::StopServer() {
    Shell(std::string(kWineServer) + " -k 2>/dev/null; " + kWineServer + " -w 2>/dev/null");
}

void WinePrefix::RestartServer() {
    StopServer();
    StartServer();
}

std::string WinePrefix::Reg(const std::string& arguments, int* status) const {
    // reg.exe prints a line on every outcome, its errors included ("The
    // operation completed successfully.", "reg: Unable to find ..."). On a
    // loaded machine wine has ended a reg command with status 1 having printed
    // nothing at all, as it has the test programs it failed to start
    // (cmake/wine-run.sh): reg never ran, so it is started again, up to three
    // times in all. Wine's own messages are off (WINEDEBUG=-all), so nothing
    // printed means nothing from reg.
    constexpr int kStarts = 3;
    std::string said;
    for (int start = 1; start <= kStarts; ++start) {
        said = Shell(std::string(kWineLoader) + " reg " + arguments + " 2>&1", status);
        if (*status == 0 || !said.empty()) return said;
        if (start == kStarts) break;
        std::fprintf(stderr,
                     "wine ended reg %s with status %d before it printed anything (start %d of "
                     "%d); starting it again\n",
                     arguments.c_str(), *status, start, kStarts);
    }
    throw std::runtime_error("reg " + arguments + " failed, status " + std::to_string(*status) +
                             ", and printed nothing");
}

std::map<std::string, RegistryValue> WinePrefix::Values(const std::string& key) {
    // reg query prints the key, then "    NAME    REG_TYPE    DATA" for each
    // value; a key that does not exist, a line of its own.
    std::map<std::string, RegistryValue> values;
    int status = 0;
    std::istringstream lines(Reg("query " + Quoted(key), &status));
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("    ", 0) != 0) continue;
        std::istringstream words(line);
        std::string name, type;
        if (!(words >> name >> type) || type.rfind("REG_", 0) != 0) continue;
        std::string data;
        std::getline(words >> std::ws, data);
        values[name] = {type, data};
    }
    return values;
}

void WinePrefix::AddValue(const std::string& key, const std::string& name,
                          const RegistryValue& value) {
    int status = 0;
    const std::string said = Reg("add " + Quoted(key) + " /v " + Quoted(name) + " /t " +
                                     value.type + " /d " + Quoted(value.data) + " /f",
                                 &status);
    if (status != 0)
        throw std::runtime_error("reg add " + key + " " + name + " failed, status " +
                                 std::to_string(status) + ": " + said);
}

void WinePrefix::DeleteKey(const std::string& key) {
    // A key that is not there is no failure: reg says so and ends with status 1.
    int status = 0;
    Reg("delete " + Quoted(key) + " /f", &status);
}

void WinePrefix::SetLogPixels(int ppi) {
    AddValue("HKCU\\Control Panel\\Desktop", "LogPixels", {"REG_DWORD", std::to_string(ppi)});
    RestartServer();
}

}  // namespace vistrel::e2e
