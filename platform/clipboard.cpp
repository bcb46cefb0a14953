#include "platform/clipboard.h"

#include "platform/bitmap_image.h"

#include <QClipboard>
#include <QGuiApplication>

namespace vistrel {
namespace {

class QtClipboard final : public ClipboardService {
  public:
    void PutImage(const Bitmap& image) override {
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (!clipboard) throw ClipboardError();
        if (image.Width() < 1 || image.Height() < 1) {
            clipboard->clear();
            return;
        }
        // A deep copy: the clipboard keeps it after the bitmap is gone.
        clipboard->setImage(BitmapAsImage(image).convertToFormat(QImage::Format_RGB32));
        // Where the window system keeps a clipboard owner (X11), not getting
        // ownership means another program holds the clipboard.
        if (clipboard->supportsSelection() && !clipboard->ownsClipboard()) throw ClipboardError();
    }
};

}  // namespace

std::unique_ptr<ClipboardService> CreateClipboardService() {
    return std::make_unique<QtClipboard>();
}

}  // namespace vistrel
