// A settings folder of the test's own (Unix): the program's settings file lives
// in a temporary folder for the life of the sandbox.
#pragma once

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "tests/support/settings_path.h"

namespace vistrel::testing {

class IniFileSandbox {
  public:
    // The user's configuration folder ($XDG_CONFIG_HOME) is the sandbox's while it lives.
    IniFileSandbox() : old_(qgetenv("XDG_CONFIG_HOME")) {
        qputenv("XDG_CONFIG_HOME", dir_.path().toLocal8Bit());
    }
    ~IniFileSandbox() { qputenv("XDG_CONFIG_HOME", old_); }
    IniFileSandbox(const IniFileSandbox&) = delete;
    IniFileSandbox& operator=(const IniFileSandbox&) = delete;
    bool Valid() const { return dir_.isValid(); }
    std::string Home() const { return dir_.path().toStdString(); }
    std::string Folder() const { return Home() + "/" + kSettingsFolder; }
    std::string File() const { return SettingsFileIn(Home()); }

    // No settings stored at all.
    void Clear() const { QFile::remove(QString::fromStdString(File())); }
    // A settings file of these lines in its [General] section.
    void WriteGeneral(const std::string& lines) const { WriteBytes("[General]\n" + lines); }
    void WriteBytes(const std::string& bytes) const {
        QDir().mkpath(QString::fromStdString(Folder()));
        std::ofstream(File(), std::ios::binary) << bytes;
    }
    std::string ReadBytes() const {
        std::ifstream in(File(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // The file's [General] values as a fresh reader sees them.
    std::map<std::string, std::string> Stored() const {
        QSettings s(QString::fromStdString(File()), QSettings::IniFormat);
        std::map<std::string, std::string> values;
        for (const QString& k : s.childKeys())
            values[k.toStdString()] = s.value(k).toString().toStdString();
        return values;
    }

  private:
    QByteArray old_;
    QTemporaryDir dir_;
};

}  // namespace vistrel::testing
