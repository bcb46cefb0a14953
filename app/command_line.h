// The program's command line and its start on a display.
//
// tavorix takes no arguments of its own but the two every program answers,
// --help and --version; anything else is left to Qt and otherwise ignored.
#pragma once

#include <optional>
#include <string>

namespace vistrel {

// The usage text --help prints.
std::string UsageText();
// What --version prints: the program's name, its package and version, the
// copyright and the licence.
std::string VersionText();

// Answers --help or --version on standard output and gives the exit status;
// nothing (the program runs) for any other command line.
std::optional<int> HandleCommandLine(int argc, char** argv);

// Qt ends a program whose window system it cannot reach (no display, a display
// that does not answer) through its fatal-message handler, which aborts and
// dumps core. While it lives, a guard holds back Qt's messages; a fatal one
// becomes one line naming the problem and exit status 1. Make it just before
// the application object and call Done() just after: the messages held back
// then go on to the handler that was there before.
class StartupGuard {
  public:
    StartupGuard();
    ~StartupGuard() { Done(); }
    StartupGuard(const StartupGuard&) = delete;
    StartupGuard& operator=(const StartupGuard&) = delete;
    void Done();

  private:
    bool active_ = true;
};

}  // namespace vistrel
