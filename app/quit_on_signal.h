// Ends the program through its normal shutdown, which saves the settings, when
// the system asks it to end: SIGTERM (a logout, kill), SIGINT (Ctrl+C in a
// terminal) and SIGHUP (the terminal went away).
#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <functional>

namespace vistrel {

class QuitOnSignal : public QObject {
  public:
    // `quit` runs on the GUI thread, in the event loop, never in the handler.
    explicit QuitOnSignal(std::function<void()> quit);
    ~QuitOnSignal() override;

  private:
    std::function<void()> quit_;
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace vistrel
