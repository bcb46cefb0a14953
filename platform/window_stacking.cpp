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
