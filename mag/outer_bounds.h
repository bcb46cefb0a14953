// The window's outer bounds (frame and caption included), as the settings store
// them and as the user sees them: where the window system reports the window's
// rectangle (Windows), that rectangle; elsewhere Qt's frame geometry, though
// the window system tells the frame's size only once the window is shown.
// Also keeps the outer minimum size.
#pragma once

#include <QRect>
#include <QSize>
#include <QWidget>

namespace vistrel {

class OuterBounds {
  public:
    explicit OuterBounds(QWidget& window);

    // Places the frame at (left, top) and asks for the outer size, never below
    // the minimum.
    void Set(int left, int top, int width, int height);
    // To be called on every move and resize: learns the frame's size, keeps the
    // minimum and the asked-for size in step with it.
    void FollowFrame();
    // The least outer size, in both directions (kMinimumOuterSize until set).
    void SetMinimum(int outer);
    // The outer bounds to store: the asked-for size until it has taken effect.
    QRect Stored() const;
    // The outer size now: the client size and the frame around it.
    QSize Size() const;

  private:
    void RequestClientSize(QSize size);
    void ApplyMinimum();
    // The outer size less the client size: what the frame adds.
    QSize MarginsNow() const;

    QWidget& window_;
    QSize wantedOuter_;         // the outer size asked for, until it has taken effect
    QSize requestedClient_;     // the client size last asked for
    QSize frameMargins_{0, 0};  // outer size minus client size, as last seen
    int minimum_;               // the least outer size
    // The window system reports the window's rectangle itself (Windows): the
    // outer bounds are that rectangle, read afresh.
    bool native_ = false;
};

}  // namespace vistrel
