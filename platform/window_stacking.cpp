#include "platform/window_stacking.h"

#include <QWindow>

namespace vistrel {
namespace {

class QtWindowStacking final : public WindowStacking {
  public:
    void SetTopMost(QWidget& window, bool on) override {
        QWindow* handle = window.windowHandle();
        if (handle && window.isVisible()) {
            // Switches the state live (_NET_WM_STATE_ABOVE on X11) on the same window.
            handle->setFlag(Qt::WindowStaysOnTopHint, on);
#ifdef Q_OS_WIN
        } else if (handle && window.internalWinId()) {
            // The native window stays (HWND_TOPMOST is set on it), and with it the
            // place it was given: a new one would be placed again by Qt's idea of
            // the frame.
            handle->setFlag(Qt::WindowStaysOnTopHint, on);
            window.overrideWindowFlags(window.windowFlags().setFlag(Qt::WindowStaysOnTopHint, on));
#endif
        } else {
            window.setWindowFlag(Qt::WindowStaysOnTopHint, on);
        }
    }
};

}  // namespace

std::unique_ptr<WindowStacking> CreateWindowStacking() {
    return std::make_unique<QtWindowStacking>();
}

}  // namespace vistrel
