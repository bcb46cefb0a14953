// Puts a window into or out of the top-most band, without moving, resizing,
// activating or re-creating it.
#pragma once

#include <QWidget>

#include <memory>

namespace vistrel {

class WindowStacking {
  public:
    virtual ~WindowStacking() = default;
    virtual void SetTopMost(QWidget& window, bool on) = 0;
};

std::unique_ptr<WindowStacking> CreateWindowStacking();

}  // namespace vistrel
