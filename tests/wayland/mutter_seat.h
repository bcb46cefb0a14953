// The test's own hands and eyes on mutter: a remote-desktop session that moves
// the pointer and clicks through mutter's seat, with a screen cast of the
// monitor whose pictures show what a person would see (the pointer left out).
// Everything a desktop portal would show, its dialogs included, is in them.
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <string>

#include "core/bitmap.h"
#include "core/geometry.h"

namespace vistrel {
class PipeWireConnection;
class PipeWireStream;
}  // namespace vistrel

namespace vistrel::wayland {

class MutterSeat : public QObject {
    Q_OBJECT

  public:
    MutterSeat();
    ~MutterSeat() override;
    // Starts both sessions; false (with the reason in Problem) when mutter refused.
    bool Start();
    std::string Problem() const { return problem_; }

    void MovePointer(double x, double y);
    // A press and a release of the left button, where the pointer is.
    void Click();
    // The newest picture of the whole monitor, waiting for the first one; an
    // empty bitmap when none came. Mutter sends a picture when the screen
    // changed: one taken just now may still be older than what the screen
    // shows, so a test waits for what it looks for to appear.
    Bitmap Screen();
    // That area of the newest picture.
    Bitmap Area(const Rect& area);

  private slots:
    void OnStreamAdded(uint node);

  private:
    bool Fail(const std::string& why);
    QDBusConnection bus_;
    QString remotePath_;
    QString streamPath_;
    std::uint32_t node_ = 0;
    bool nodeKnown_ = false;
    std::string problem_;
    std::unique_ptr<PipeWireConnection> connection_;
    std::unique_ptr<PipeWireStream> stream_;
};

// The part of `screen` that differs from the test pattern, outside `except`:
// its bounding box, empty when every such pixel is the pattern's.
Rect ChangedArea(const Bitmap& screen, const Rect& except);

}  // namespace vistrel::wayland
