#include "platform/clipboard.h"

#include "platform/bitmap_image.h"

#include <QClipboard>
#include <QGuiApplication>

namespace vistrel {
namespace {

bool KnowsOwner(const QClipboard& clipboard) {
    return clipboard.supportsSelection() ||  // X11
           QGuiApplication::platformName() == QLatin1String("windows");
}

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
        // Where the window system keeps a clipboard owner, not owning the
        // clipboard right after setting it means another program holds it: on
        // X11 the selection stayed another's; on Windows the clipboard could not
        // be opened (Qt says so only in a warning, and lets its data go).
        if (KnowsOwner(*clipboard) && !clipboard->ownsClipboard()) throw ClipboardError();
    }
};

}  // namespace

std::unique_ptr<ClipboardService> CreateClipboardService() {
    return std::make_unique<QtClipboard>();
}

}  // namespace vistrel
